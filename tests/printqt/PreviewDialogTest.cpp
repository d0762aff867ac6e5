// The Qt views of the preview and the page setup driven by real Qt events
// offscreen: keys, the wheel and the zoom list in the preview; typing and OK or
// Cancel in the page-setup dialog.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "grid/TavoGrid.h"
#include "printsettings/PageInfo.h"

namespace tavo {
namespace {

// Opens the real dialogs through the grid's own calls, which block until the dialog closes.
// WhenShown therefore schedules the user's part beforehand, and it runs inside the dialog's event
// loop. The preview test notes the page label after each input and compares the notes once the
// dialog is gone. The page-setup test makes the same edit twice, first cancelled and then
// confirmed, and looks at the settings after each.
class QtPrintDialogs : public ::testing::Test {
protected:
    TTavoGrid grid{nullptr};
    void SetUp() override {
        grid.SetRowCount(200);
        for (int32_t r = 1; r < 200; ++r) grid.SetForeText(1, r, std::to_string(r));
    }
    // Runs Act once the modal dialog named Name is up.
    static void WhenShown(const char* Name, std::function<void(QWidget&)> Act) {
        // A zero timer fires when an event loop next runs, here the one the modal dialog starts.
        // Act is copied because the timer outlives this call; Name is just a pointer, so the
        // string must live on, as a literal does.
        QTimer::singleShot(0, [Name, Act] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d || d->objectName() != Name) {
                ADD_FAILURE() << "no dialog " << Name;
                // Closing the unexpected dialog lets the blocking call return; otherwise the test
                // would hang.
                if (d) d->close();
                return;
            }
            Act(*d);
        });
    }
};

TEST_F(QtPrintDialogs, PreviewKeysWheelAndZoom) {
    std::vector<std::string> labels;
    bool closed = false;
    WhenShown("FormPreview", [&](QWidget& d) {
        // Looks the text up anew at each call, so it gives the label as the last input left it.
        auto label = [&] { return d.findChild<QLabel*>("LabelPage")->text().toStdString(); };
        labels.push_back(label());
        QTest::keyClick(&d, Qt::Key_PageDown);
        labels.push_back(label());
        QTest::keyClick(&d, Qt::Key_End);
        labels.push_back(label());
        QTest::keyClick(&d, Qt::Key_PageUp);
        labels.push_back(label());
        QTest::keyClick(&d, Qt::Key_Home);
        labels.push_back(label());
        // The wheel towards the user turns to the next page while the whole page shows.
        QWidget* page = d.findChild<QWidget*>("PagePreview");
        // The event needs the same point twice, in the widget's own and in global coordinates.
        const QPointF at(page->width() / 2.0, page->height() / 2.0);
        // An angle of -120 is one notch of a usual wheel, and negative means towards the user.
        // sendEvent delivers it at once, so the label can be read right after.
        QWheelEvent wheel(at, page->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(page, &wheel);
        labels.push_back(label());
        auto* zoom = d.findChild<QComboBox*>("CbxZoom");
        // Emitting the signal does not itself move the box to item 2, so the text check below
        // shows that the dialog's handler did.
        emit zoom->activated(2);  // 100%
        EXPECT_EQ(zoom->currentText().toStdString(), "100%");
        EXPECT_GE(page->width(), 400);
        QTest::keyClick(&d, Qt::Key_Escape);
        closed = !d.isVisible();
    });
    grid.PrintPreview();
    // Guards the indexing below in case the dialog's part did not run to its end.
    ASSERT_EQ(labels.size(), 6u);
    // The page total depends on the layout, so the tail from 共 on is taken from the first label
    // and reused in the expected ones.
    const std::string n = labels[0].substr(labels[0].find("共"));
    EXPECT_EQ(labels[0], "第 1 页 / " + n);
    EXPECT_EQ(labels[1], "第 2 页 / " + n);
    EXPECT_NE(labels[2], labels[1]);
    EXPECT_EQ(labels[4], "第 1 页 / " + n);
    EXPECT_EQ(labels[5], "第 2 页 / " + n);
    EXPECT_TRUE(closed);
    EXPECT_EQ(grid.PageInfo().CommonPageInfo->PreviewZoom, 100);
}

TEST_F(QtPrintDialogs, PageSetupOkWritesAndCancelDoesNot) {
    TCommonPageInfo& page = *grid.PageInfo().CommonPageInfo;
    const int32_t margin = page.LeftMargin;
    WhenShown("FormPageSetup", [](QWidget& d) {
        auto* e = d.findChild<QLineEdit*>("SEditLMargin");
        // Selecting the old value first makes the typed digits replace it instead of joining it.
        e->selectAll();
        QTest::keyClicks(e, "30");
        QTest::mouseClick(d.findChild<QPushButton*>("BtnCancel"), Qt::LeftButton);
    });
    EXPECT_FALSE(grid.PageSetup());
    EXPECT_EQ(page.LeftMargin, margin);

    WhenShown("FormPageSetup", [](QWidget& d) {
        auto* e = d.findChild<QLineEdit*>("SEditLMargin");
        e->selectAll();
        QTest::keyClicks(e, "30");
        auto* h = d.findChild<QLineEdit*>("EditHeader3");
        // Typed without selecting, since a new grid's header texts are empty. The edit's number
        // counts from 1, so EditHeader3 writes Headers[2].
        QTest::keyClicks(h, "&P/&N");
        QTest::mouseClick(d.findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
    });
    EXPECT_TRUE(grid.PageSetup());
    // The dialog takes millimetres and the setting holds screen pixels: at 4 pixels per
    // millimetre, 30 is stored as 120.
    EXPECT_EQ(page.LeftMargin, 30 * ScreenPixelsPerMMX);
    EXPECT_EQ(page.Headers[2]->Text, "&P/&N");
}

}  // namespace
}  // namespace tavo
