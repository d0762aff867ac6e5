// The demonstration form: one grid on a form captioned "Form1" (client area
// 723 x 382). Controls are members named as on the form; each is placed at its
// design-time position in the constructor, and FormCreate runs once the form's
// parts exist.
#pragma once

#include <QWidget>
#include <memory>

namespace tavo {
class TTavoGrid;
}

namespace tavo::demo {

class TForm1 : public QWidget {
public:
    explicit TForm1(QWidget* Parent = nullptr);
    ~TForm1() override;

    tavo::TTavoGrid& TavoGrid1() const { return *tavoGrid1_; }

    // OnCreate: the focus starts in column 2.
    void FormCreate();

private:
    std::unique_ptr<tavo::TTavoGrid> tavoGrid1_;
};

// Creates the form (the Qt platform must be in use).
std::unique_ptr<TForm1> CreateForm1();

}  // namespace tavo::demo
