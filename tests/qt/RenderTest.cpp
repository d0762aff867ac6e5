// Grids rendered off screen through the Qt peer and canvas, compared with
// reviewed reference images (RenderSupport.h: exact outside text, tolerant of
// font rasterisation inside it). Each scene also probes a few pixels whose
// colour follows from the grid's rules alone, so a reference accepted by
// mistake cannot hide a wrong line or fill.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <functional>

#include "QtTestSupport.h"
#include "RenderSupport.h"
#include "demo/Unit1.h"
#include "grid/TavoGrid.h"
#include "grid/interaction/InplaceEditor.h"
#include "platform/qt/QtCanvas.h"

namespace tavo::qt::test {
namespace {

constexpr uint32_t Black = 0x000000, White = 0xFFFFFF, Silver = 0xC0C0C0, Face = 0xD4D0C8;

// Merges Area the way a merge leaves it: every cell holds the whole area; the
// master keeps Text, the others none.
void Merge(TTavoGrid& Grid, TCellRange Area, const char* Text = "") {
    for (int32_t c = Area.Left; c <= Area.Right; ++c)
        for (int32_t r = Area.Top; r <= Area.Bottom; ++r) {
            Grid.GetMergeArea(c, r) = Area;
            Grid.GetCellInfo(c, r).ForeText = "";
        }
    Grid.GetCellInfo(Area.Left, Area.Top).ForeText = Text;
}

// A grid without frame and bars, so the client area is the whole image.
void Plain(TTavoGrid& Grid, int32_t Width, int32_t Height) {
    Grid.SetBorderStyle(bsNone);
    Grid.SetScrollBars(ssNone);
    Grid.SetBounds(0, 0, Width, Height);
}

struct TProbe {
    QPoint At;
    uint32_t Rgb;
    const char* What;
};

struct TScene {
    const char* Name;
    std::function<void(TTavoGrid&)> Setup;
    std::vector<TProbe> Probes;
    friend void PrintTo(const TScene& S, std::ostream* Out) { *Out << S.Name; }
};

const TScene Scenes[] = {
    {"NewGrid",
     [](TTavoGrid& g) { g.SetBounds(0, 0, 420, 220); },
     {{{10, 10}, Face, "title corner fill"},
      {{83, 20}, White, "raised edge of a title cell (Ctl3D)"},
      {{82, 20}, Black, "title line after the title column"},
      {{244, 100}, Silver, "data line after column 2"},
      {{200, 100}, White, "data cell fill"},
      {{412, 100}, White, "client area right of the last column"},
      {{0, 100}, 0x808080, "sunken client edge"}}},
    {"MergedAcrossBands",
     [](TTavoGrid& g) {
         Plain(g, 430, 230);
         g.SetColCount(10);
         g.SetRowCount(10);
         g.SetDefaultColWidth(60);
         g.SetDefaultRowHeight(30);
         g.SetFixedCols(1);
         g.SetFixedRows(1);
         g.GetCellInfo(1, 1).ForeText = "固定";
         // Partly scrolled out to the left: drawn from its master left of the data
         // band and cut at the fixed band's edge.
         Merge(g, {3, 4, 5, 5}, "左侧合并 left");
         // Partly scrolled out upwards.
         Merge(g, {6, 2, 7, 4}, "上方合并");
         // Wholly in view; its inner lines are covered by one fill.
         Merge(g, {6, 6, 8, 7}, "合并区域 merged");
         g.SetTopLeftCell(4, 3);
     },
     {{{304, 170}, White, "inner column line covered by the area's fill"},
      {{320, 185}, White, "inner row line covered by the area's fill"},
      {{182, 110}, White, "inner line of the area cut by the fixed band"},
      {{121, 110}, Black, "fixed line beside the cut area"},
      {{270, 92}, White, "inner line of the area scrolled out above"},
      {{150, 92}, Silver, "ordinary data line"}}},
    {"FixedLinesInBackgroundColour",
     [](TTavoGrid& g) {
         Plain(g, 340, 150);
         g.SetDefaultColWidth(60);
         g.SetDefaultRowHeight(24);
         g.SetFixedCols(1);
         g.SetFixedRows(1);
         g.SetOptions(OptionBit(goVertLine) | OptionBit(goHorzLine) | OptionBit(goRangeSelect));
         // Coloured fixed cells show the lines drawn in the grid's own colour between them.
         for (int32_t c = 1; c < 5; ++c)
             for (int32_t r = 1; r < 5; ++r)
                 if (c == 1 || r == 1) g.GetCellInfo(c, r).Color = clYellow;
     },
     {{{121, 36}, White, "fixed column line in the grid's colour"},
      {{120, 36}, 0xFFFF00, "fixed cell fill"},
      {{150, 49}, White, "fixed row line in the grid's colour"},
      {{150, 74}, Silver, "data line"},
      {{30, 24}, Black, "title line"}}},
    {"AllLinesOff",
     [](TTavoGrid& g) {
         Plain(g, 340, 150);
         g.SetDefaultColWidth(60);
         g.SetDefaultRowHeight(24);
         g.SetOptions(OptionBit(goRangeSelect));
         // A chequerboard shows that the cells touch.
         for (int32_t c = 1; c < 5; ++c)
             for (int32_t r = 1; r < 5; ++r)
                 if ((c + r) % 2 == 0) g.GetCellInfo(c, r).Color = clAqua;
     },
     {{{179, 60}, 0x00FFFF, "cell (2, 2) up to its right edge"},
      {{180, 60}, White, "cell (3, 2) right after it: no line between"},
      {{150, 71}, 0x00FFFF, "cell (2, 2) down to its bottom edge"},
      {{150, 72}, White, "cell (2, 3) right below: no line between"}}},
    {"SelectionFrameWithFillHandle",
     [](TTavoGrid& g) {
         Plain(g, 340, 170);
         g.SetDefaultColWidth(60);
         g.SetDefaultRowHeight(30);
         g.SetAlwaysDrawFocus(true);
         g.GetCellInfo(2, 2).ForeText = "焦点";
         g.GetCellInfo(3, 3).ForeText = "sel";
         g.SetCurrentCell(2, 2, true);
         g.SetSelectedRange({2, 2, 3, 4});
     },
     {{{150, 62}, Black, "thick frame, top"},
      {{122, 100}, Black, "thick frame, left"},
      {{150, 64}, White, "white inner line over the current cell"},
      {{243, 153}, Black, "fill handle"},
      {{240, 153}, White, "gap left of the fill handle"},
      {{245, 153}, White, "right of the fill handle"}}},
    {"SelectionDottedWithoutFocus",
     [](TTavoGrid& g) {
         Plain(g, 340, 170);
         g.SetDefaultColWidth(60);
         g.SetDefaultRowHeight(30);
         g.SetCurrentCell(2, 2, true);
         g.SetSelectedRange({2, 2, 3, 4});
     },
     {{{200, 62}, Black, "dotted focus rectangle, a dot"},
      {{201, 62}, White, "dotted focus rectangle, a gap"},
      {{242, 100}, Black, "dotted focus rectangle, right side"}}},
    {"SelectionCuttingMergedArea",
     [](TTavoGrid& g) {
         Plain(g, 340, 170);
         g.SetDefaultColWidth(60);
         g.SetDefaultRowHeight(30);
         g.SetAlwaysDrawFocus(true);
         g.SetHighLightColor(clBlue);
         Merge(g, {2, 2, 3, 2}, "合并");
         g.SetCurrentCell(2, 2, true);
         g.SetSelectedRange({2, 2, 2, 3});
     },
     {{{122, 75}, Black, "thin outline of the current cell's area, left"},
      {{242, 75}, Black, "thin outline, right"},
      {{123, 75}, 0x0000FF, "current cell in HighLightColor"},
      {{121, 75}, Silver, "no thick frame outside"}}},
    {"AlignedAndWrappedTexts",
     [](TTavoGrid& g) {
         Plain(g, 500, 330);
         g.SetColCount(4);
         g.SetRowCount(6);
         g.SetDefaultColWidth(140);
         g.SetDefaultRowHeight(56);
         g.SetColWidth(0, 30);
         g.SetRowHeight(0, 20);
         const char* const texts[9] = {"左上 TopLeft", "上 Top",    "右上 TopRight", "左 Left", "中 Center",
                                       "右 Right",     "左下 Bottom", "下 Bottom",    "右下 Corner"};
         for (int i = 0; i < 9; ++i) {
             TCellInfo& cell = g.GetCellInfo(1 + i % 3, 1 + i / 3);
             cell.AlignMode = static_cast<TAlignMode>(i);
             cell.ForeText = texts[i];
         }
         // Row 4: the same long text wrapped and on one line (cut at the cell's
         // edge), and a line break in the text.
         TCellInfo& wrapped = g.GetCellInfo(1, 4);
         wrapped.ForeText = "自动换行的中文文本 and wrapped Latin words";
         wrapped.AutoWordBreak = true;
         TCellInfo& oneLine = g.GetCellInfo(2, 4);
         oneLine.ForeText = "自动换行的中文文本 and wrapped Latin words";
         oneLine.AutoWordBreak = false;
         TCellInfo& breaks = g.GetCellInfo(3, 4);
         breaks.ForeText = "第一行\r\nsecond line";
         breaks.AlignMode = taCenter;
         // Row 5: a prefix mark, a bold red font, a larger Kai face.
         TCellInfo& prefix = g.GetCellInfo(1, 5);
         prefix.ForeText = "&Underlined && amp";
         prefix.AutoWordBreak = false;
         TCellInfo& bold = g.GetCellInfo(2, 5);
         bold.ForeText = "粗体 Bold";
         bold.FontStyle = FontStyleBit(fsBold);
         bold.FontColor = clRed;
         bold.AlignMode = taCenter;
         TCellInfo& kai = g.GetCellInfo(3, 5);
         kai.ForeText = "楷体字";
         kai.FontName = "楷体_GB2312";
         kai.FontSize = 14;
         kai.AlignMode = taCenter;
     },
     {}},
    {"BordersWithWidthsAndStyles",
     [](TTavoGrid& g) {
         Plain(g, 480, 250);
         g.SetColCount(8);
         g.SetRowCount(6);
         g.SetDefaultColWidth(56);
         g.SetDefaultRowHeight(40);
         auto frame = [&](int32_t c, int32_t r, int32_t width, TPenStyle style) {
             TCellInfo& cell = g.GetCellInfo(c, r);
             cell.DrawTop = cell.DrawLeft = cell.DrawBottom = cell.DrawRight = true;
             cell.LineWidth = width;
             cell.PenStyle = style;
         };
         // Row 2: all four sides at widths 1, 2 and 3.
         frame(2, 2, 1, psSolid);
         frame(4, 2, 2, psSolid);
         frame(6, 2, 3, psSolid);
         // Row 4: the styled one-pixel pens.
         frame(1, 4, 1, psDash);
         frame(3, 4, 1, psDot);
         frame(5, 4, 1, psDashDot);
         frame(7, 4, 1, psDashDotDot);
         // Single sides: a 3-pixel bottom, a 2-pixel right.
         TCellInfo& bottom = g.GetCellInfo(2, 5);
         bottom.DrawBottom = true;
         bottom.LineWidth = 3;
         TCellInfo& right = g.GetCellInfo(5, 5);
         right.DrawRight = true;
         right.LineWidth = 2;
     },
     {{{140, 81}, Black, "1-pixel top border on the line above the cell"},
      {{113, 100}, Black, "1-pixel left border"},
      {{170, 100}, Black, "1-pixel right border on the line after the cell"},
      {{140, 122}, Black, "1-pixel bottom border"},
      {{171, 163}, Black, "dotted border, a dot"},
      {{174, 163}, White, "dotted border, a gap in the brush colour over the grid line"}}},
};

class GridRendering : public ::testing::TestWithParam<TScene> {};

TEST_P(GridRendering, MatchesItsReviewedReference) {
    const TScene& scene = GetParam();
    TTavoGrid grid(nullptr);
    scene.Setup(grid);
    const TRendering r = RenderControl(grid);
    ASSERT_FALSE(r.Image.isNull());
    for (const TProbe& p : scene.Probes)
        EXPECT_EQ(RgbAt(r.Image, p.At.x(), p.At.y()), p.Rgb)
            << p.What << " at (" << p.At.x() << ", " << p.At.y() << ")";
    const std::string difference = CompareWithReference(scene.Name, r.Image, r.TextZones);
    EXPECT_TRUE(difference.empty()) << difference;
}

INSTANTIATE_TEST_SUITE_P(Scenes, GridRendering, ::testing::ValuesIn(Scenes),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The comparison itself: exact outside text, tolerant of rasterisation inside it,
// but not of text that moved or went missing.
struct TMutation {
    const char* Name;
    std::function<void(QImage&, const QRect& TextZone)> Apply;
    bool Accepted;
    friend void PrintTo(const TMutation& M, std::ostream* Out) { *Out << M.Name; }
};

const TMutation Mutations[] = {
    {"Unchanged", [](QImage&, const QRect&) {}, true},
    {"GlyphPixelsJitter",
     [](QImage& I, const QRect& Z) {
         // A hinting change: two ink pixels move by one.
         int moved = 0;
         for (int y = Z.top(); y <= Z.bottom() && moved < 2; ++y)
             for (int x = Z.left(); x < Z.right() && moved < 2; ++x)
                 if (RgbAt(I, x, y) != RgbAt(I, Z.right(), Z.bottom()) && RgbAt(I, x + 1, y) == RgbAt(I, Z.right(), Z.bottom())) {
                     I.setPixel(x + 1, y, I.pixel(x, y));
                     I.setPixel(x, y, I.pixel(Z.right(), Z.bottom()));
                     ++moved;
                 }
     },
     true},
    {"OneLinePixel", [](QImage& I, const QRect&) { I.setPixel(200, 0, qRgb(255, 0, 0)); }, false},
    {"TextMovedRight",
     [](QImage& I, const QRect& Z) {
         const QImage text = I.copy(Z);
         QImage moved(Z.size(), QImage::Format_RGB32);
         moved.fill(I.pixel(Z.right(), Z.bottom()));
         for (int y = 0; y < Z.height(); ++y)
             for (int x = 0; x + 5 < Z.width(); ++x) moved.setPixel(x + 5, y, text.pixel(x, y));
         for (int y = 0; y < Z.height(); ++y)
             for (int x = 0; x < Z.width(); ++x) I.setPixel(Z.left() + x, Z.top() + y, moved.pixel(x, y));
     },
     false},
    {"TextMissing",
     [](QImage& I, const QRect& Z) {
         const QRgb background = I.pixel(Z.right(), Z.bottom());
         for (int y = Z.top(); y <= Z.bottom(); ++y)
             for (int x = Z.left(); x <= Z.right(); ++x) I.setPixel(x, y, background);
     },
     false},
};

class ReferenceComparison : public ::testing::TestWithParam<TMutation> {};

TEST_P(ReferenceComparison, AcceptsRasterisationAndCatchesMovedOrLostPixels) {
    if (UpdatingReferences()) GTEST_SKIP() << "references are being written";
    const TScene& scene = *std::find_if(std::begin(Scenes), std::end(Scenes), [](const TScene& S) {
        return std::string(S.Name) == "AlignedAndWrappedTexts";
    });
    TTavoGrid grid(nullptr);
    scene.Setup(grid);
    TRendering r = RenderControl(grid);
    // The zone of "中 Center": the text in the middle of cell (2, 2), on white.
    const TRect cell = grid.CellPixelRect(2, 2);
    const auto zone = std::find_if(r.TextZones.begin(), r.TextZones.end(),
                                   [&](const QRect& Z) { return ToQRect(cell).contains(Z); });
    ASSERT_NE(zone, r.TextZones.end());
    GetParam().Apply(r.Image, *zone);
    const std::string difference = CompareWithReference(scene.Name, r.Image, r.TextZones, false);
    EXPECT_EQ(difference.empty(), GetParam().Accepted) << difference;
}

INSTANTIATE_TEST_SUITE_P(Mutations, ReferenceComparison, ::testing::ValuesIn(Mutations),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The demonstration form as it opens: the grid with the focus frame in column 2
// and the standard controls at their places. Text zones are the grid's texts and
// the insides of the labels, edit boxes, buttons and memo, whose faces are the
// platform's.
TEST(DemoFormRendering, MatchesItsReviewedReference) {
    auto form = demo::CreateForm1();
    form->TavoGrid1().HandleNeeded();
    const QImage image = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(723, 382));

    std::vector<QRect> zones = TextZonesOf(form->TavoGrid1(), *form);
    for (QLabel* label : {form->Label1, form->Label2}) zones.push_back(label->geometry());
    for (QWidget* w : std::initializer_list<QWidget*>{form->edit1, form->Edit2, form->Button1, form->Button2,
                                                      form->Button3, form->Button4, form->Button5})
        zones.push_back(w->geometry().adjusted(3, 3, -3, -3));
    zones.push_back(QRect(form->Memo1->viewport()->mapTo(form.get(), QPoint(0, 0)), form->Memo1->viewport()->size()));

    const struct {
        QPoint At;
        uint32_t Rgb;
        const char* What;
    } probes[] = {
        {{5, 370}, Face, "form in clBtnFace"},
        {{32, 100}, Black, "the grid's one-pixel border (Ctl3D off)"},
        {{40, 20}, Face, "title corner"},
        {{230, 70}, 0x0000FF, "current cell (2, 1) in HighLightColor clBlue"},
        {{300, 150}, White, "data cell"},
    };
    for (const auto& p : probes)
        EXPECT_EQ(RgbAt(image, p.At.x(), p.At.y()), p.Rgb) << p.What << " at (" << p.At.x() << ", " << p.At.y() << ")";
    const std::string difference = CompareWithReference("DemoForm", image, zones);
    EXPECT_TRUE(difference.empty()) << difference;
}

// The form with the in-place editor open over a merged cell: one box covering the
// whole area two pixels inside its outline, in the cell's colours, holding its text.
TEST(DemoFormRendering, WithTheEditorOpenOverAMergedCell) {
    auto form = demo::CreateForm1();
    TTavoGrid& grid = form->TavoGrid1();
    grid.HandleNeeded();
    grid.MergeCells({2, 2, 3, 3}, false);
    grid.SetForeText(2, 2, "合并单元格 text");
    grid.SetOptions(grid.Options() | goAlwaysShowEditor);  // shown without the keyboard focus
    grid.SetCurrentCell(2, 2, true);
    grid.ShowInplaceEditor();
    ASSERT_TRUE(grid.InplaceEditor());
    QWidget* editor = WidgetOf(*grid.InplaceEditor());
    ASSERT_TRUE(editor);
    QApplication::processEvents();
    const QImage image = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(723, 382));
    const QRect area = ToQRect(grid.RangeToRect({2, 2, 3, 3}, false));
    // In the grid's client coordinates, two pixels inside the area's outline.
    EXPECT_EQ(editor->geometry(), area.adjusted(2, 2, -2, -2));
    const QRect box(editor->mapTo(form.get(), QPoint(0, 0)), editor->size());

    std::vector<QRect> zones = TextZonesOf(grid, *form);
    zones.push_back(box);
    for (QLabel* label : {form->Label1, form->Label2}) zones.push_back(label->geometry());
    for (QWidget* w : std::initializer_list<QWidget*>{form->edit1, form->Edit2, form->Button1, form->Button2,
                                                      form->Button3, form->Button4, form->Button5})
        zones.push_back(w->geometry().adjusted(3, 3, -3, -3));
    zones.push_back(QRect(form->Memo1->viewport()->mapTo(form.get(), QPoint(0, 0)), form->Memo1->viewport()->size()));
    const std::string difference = CompareWithReference("DemoFormEditorOverMergedCell", image, zones);
    EXPECT_TRUE(difference.empty()) << difference;
}

}  // namespace
}  // namespace tavo::qt::test
