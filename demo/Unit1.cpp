#include "demo/Unit1.h"

#include "grid/TavoGrid.h"
#include "platform/qt/QtPlatform.h"

namespace tavo::demo {

TForm1::TForm1(QWidget* Parent) : QWidget(Parent) {
    setWindowTitle("Form1");
    setFixedSize(723, 382);
    setAutoFillBackground(true);
    QPalette face = palette();
    face.setColor(QPalette::Window, QColor(0xD4, 0xD0, 0xC8));  // clBtnFace
    setPalette(face);

    // The grid as stored with the form; everything else keeps its default.
    tavoGrid1_ = std::make_unique<TTavoGrid>(nullptr);
    TTavoGrid& grid = *tavoGrid1_;
    grid.Name = "TavoGrid1";
    grid.SetBounds(32, 8, 505, 225);
    grid.SetclickToEdit(true);
    grid.SetAlwaysDrawFocus(true);
    grid.SetCtl3D(false);
    grid.SetDefaultRowHeight(40);
    grid.SetOptions(OptionBit(goFixedVertLine) | OptionBit(goFixedHorzLine) | OptionBit(goVertLine) |
                    OptionBit(goHorzLine) | OptionBit(goEditing));
    grid.SetHighLightColor(clBlue);
    grid.SetClearForeTextOnly(false);
    qt::SetParentWidget(grid, this);

    FormCreate();
}

// The grid's window is a child of the form: the grid goes first, taking its window with it.
TForm1::~TForm1() { tavoGrid1_.reset(); }

void TForm1::FormCreate() { tavoGrid1_->SetCurrentCol(2); }

std::unique_ptr<TForm1> CreateForm1() { return std::make_unique<TForm1>(); }

}  // namespace tavo::demo
