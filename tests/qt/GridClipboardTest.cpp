// Cut, copy and paste of grid blocks through QClipboard: in this process
// (offscreen), and between two processes through a real X server.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "grid/TavoGrid.h"
#include "platform/qt/QtOfferedMimeData.h"
#include "platform/qt/QtPlatform.h"

namespace tavo::qt {
namespace {

const QString BlockMime = QStringLiteral("application/x-qt-windows-mime;value=\"Caldervon TavoGrid\"");

class GridClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        QGuiApplication::clipboard()->clear();
        for (TTavoGrid* g : {&source_, &target_}) {
            g->SetColCount(10);
            g->SetRowCount(10);
        }
    }
    TTavoGrid source_{nullptr};
    TTavoGrid target_{nullptr};
};

TEST_F(GridClipboard, CopyPutsTheBlockUnderItsMimeTypeAndPasteReadsItBack) {
    source_.CopyCells({2, 5, 3, 7});
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->formats(), QStringList{BlockMime}) << "the block is the only format offered";
    EXPECT_EQ(data->data(BlockMime).size(), 568);

    for (int32_t r = 1; r <= 3; ++r) source_.GetCellInfo(1, r).MergeArea = {1, 1, 1, 3};
    source_.GetCellInfo(1, 1).ForeText = "宋体字 abc";
    source_.GetCellInfo(1, 2).Color = clAqua;
    source_.CutCells({1, 1, 1, 3});
    EXPECT_TRUE(source_.GetCellInfo(1, 1).ForeText.empty());
    ASSERT_TRUE(target_.CanPasteCells());
    target_.PasteCells({4, 4});
    EXPECT_EQ(target_.GetCellInfo(4, 4).ForeText, "宋体字 abc");
    EXPECT_EQ(target_.GetCellInfo(4, 5).Color, clAqua);
    EXPECT_EQ(target_.GetMergeArea(4, 6), (TCellRange{4, 4, 4, 6}));
}

TEST_F(GridClipboard, TextFromAnotherProgramIsNotABlock) {
    source_.CopyCells({1, 1, 2, 2});
    ASSERT_TRUE(target_.CanPasteCells());
    QGuiApplication::clipboard()->setText(QStringLiteral("只有文字"));
    EXPECT_FALSE(target_.CanPasteCells());
    target_.GetCellInfo(1, 1).ForeText = "kept";
    target_.PasteCells({1, 1});
    EXPECT_EQ(target_.GetCellInfo(1, 1).ForeText, "kept");
}

TEST_F(GridClipboard, ExternalClipboardOffersBlockTextAndHtmlInOneMimeData) {
    source_.SetExternalClipboard(true);
    source_.GetCellInfo(1, 1).ForeText = "宋体字";
    source_.GetCellInfo(2, 1).ForeText = "b\tc";
    source_.CopyCells({1, 1, 2, 1});
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QStringList formats = data->formats();
    ASSERT_FALSE(formats.isEmpty());
    EXPECT_EQ(formats.front(), BlockMime) << "the grid's own block first";
    EXPECT_TRUE(formats.contains(QStringLiteral("text/plain")));
    EXPECT_TRUE(formats.contains(QStringLiteral("text/html")));
    EXPECT_EQ(data->text(), QStringLiteral("宋体字\t\"b\tc\"\n"));
    EXPECT_TRUE(data->html().contains(QStringLiteral("<table")));
    EXPECT_TRUE(data->html().contains(QStringLiteral("宋体字")));
    // A grid that keeps to itself pastes the block as ever.
    target_.PasteCells({3, 3});
    EXPECT_EQ(target_.GetCellInfo(3, 3).ForeText, "宋体字");
}

TEST_F(GridClipboard, HtmlAndTextFromAnotherProgramPasteWhenExternalClipboardIsOn) {
    target_.SetExternalClipboard(true);
    auto* mime = new QMimeData;
    mime->setHtml(QStringLiteral("<table><tr><td colspan=2><b>合并</b></td></tr><tr><td>x</td><td>y</td></tr></table>"));
    mime->setText(QStringLiteral("ignored\tfor html\n"));
    QGuiApplication::clipboard()->setMimeData(mime);
    ASSERT_TRUE(target_.CanPasteCells());
    target_.PasteCells({2, 2});
    EXPECT_EQ(target_.GetCellInfo(2, 2).ForeText, "合并");
    EXPECT_EQ(target_.GetMergeArea(3, 2), (TCellRange{2, 2, 3, 2}));
    EXPECT_TRUE(target_.GetCellInfo(2, 2).FontStyle & FontStyleBit(fsBold));
    EXPECT_EQ(target_.GetCellInfo(3, 3).ForeText, "y");
    QGuiApplication::clipboard()->setText(QStringLiteral("一\t二\r\n三\r\n"));
    target_.PasteCells({5, 5});
    EXPECT_EQ(target_.GetCellInfo(6, 5).ForeText, "二");
    EXPECT_EQ(target_.GetCellInfo(5, 6).ForeText, "三");
}

// Another program's clipboard as Qt sees it: formats are listed at once, the data
// of each is fetched from the owner (and made by it) when asked for. Counts the fetches.
class CountingMimeData : public QMimeData {
public:
    explicit CountingMimeData(QStringList Formats) : formats_(std::move(Formats)) {}
    mutable int Fetches = 0;
    QStringList formats() const override { return formats_; }
    bool hasFormat(const QString& Mime) const override { return formats_.contains(Mime); }

protected:
    QVariant retrieveData(const QString& Mime, QMetaType) const override {
        ++Fetches;
        return Mime == QStringLiteral("text/html") ? QByteArray("<table><tr><td>x</td></tr></table>") : QByteArray("x");
    }

private:
    QStringList formats_;
};

// A right-click (the context menu asks CanPasteCells) and a paste's first check
// ask which formats are there, never for the data.
TEST_F(GridClipboard, CanPasteCellsAsksForTheFormatsOnly) {
    const struct {
        const char* Name;
        QStringList Formats;
        bool External, Pasteable;
    } cases[] = {
        {"another grid's block", {BlockMime}, false, true},
        {"HTML and text", {QStringLiteral("text/html"), QStringLiteral("text/plain")}, true, true},
        {"text alone", {QStringLiteral("text/plain")}, true, true},
        {"text, property off", {QStringLiteral("text/plain")}, false, false},
        {"an image", {QStringLiteral("image/png")}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* mime = new CountingMimeData(c.Formats);
        QGuiApplication::clipboard()->setMimeData(mime);
        target_.SetExternalClipboard(c.External);
        EXPECT_EQ(target_.CanPasteCells(), c.Pasteable);
        EXPECT_EQ(mime->Fetches, 0);
    }
}

// With ExternalClipboard the text and the HTML are offered and made only when a
// program reads them, from the cells as they were copied.
TEST_F(GridClipboard, ExternalCopyMakesTextAndHtmlOnlyWhenRead) {
    source_.SetExternalClipboard(true);
    source_.GetCellInfo(1, 1).ForeText = "copied";
    source_.CopyCells({1, 1, 1, 1});
    const auto* data = dynamic_cast<const OfferedMimeData*>(QGuiApplication::clipboard()->mimeData());
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->Made(BlockMime));
    EXPECT_FALSE(data->Made(QStringLiteral("text/plain")));
    EXPECT_FALSE(data->Made(QStringLiteral("text/html")));
    EXPECT_TRUE(target_.CanPasteCells());
    source_.GetCellInfo(1, 1).ForeText = "changed";
    EXPECT_EQ(data->text(), QStringLiteral("copied\n"));
    EXPECT_TRUE(data->Made(QStringLiteral("text/plain")));
    EXPECT_FALSE(data->Made(QStringLiteral("text/html")));
    EXPECT_TRUE(data->html().contains(QStringLiteral(">copied<")));
    EXPECT_TRUE(data->Made(QStringLiteral("text/html")));
}

#ifdef TAVOGRID_CLIPBOARD_PEER
// Runs the peer's Mode under xvfb-run: its exit status and output; skipped when Xvfb cannot run.
struct TPeerRun {
    bool Skip = false;
    int Status = -1;
    std::string Output;
};

TPeerRun RunPeer(const char* Mode) {
    TPeerRun run;
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") != 0) {
        run.Skip = true;
        run.Output = "Xvfb is not installed";
        return run;
    }
    const std::string command = std::string("xvfb-run -a -s '-screen 0 640x480x24 -nolisten tcp' '") +
                                TAVOGRID_CLIPBOARD_PEER + "' " + Mode + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.Output.append(buffer, n);
    const int status = pclose(pipe);
    run.Skip = run.Output.find("Xvfb failed to start") != std::string::npos ||
               run.Output.find("could not connect to display") != std::string::npos;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Copy in one process, paste in another, against one Xvfb server (xcb platform).
TEST(ClipboardAcrossProcesses, BlockCopiedInOneProcessPastesTheSameCellsInAnother) {
    const TPeerRun run = RunPeer("drive");
    if (run.Skip) GTEST_SKIP() << run.Output;
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_NE(run.Output.find("楷体_GB2312"), std::string::npos) << run.Output;
}

// The same with ExternalClipboard: the other process reads the HTML table the
// copying process offers beside its block, with the texts and the merged area.
TEST(ClipboardAcrossProcesses, HtmlOfferedByOneProcessPastesWithItsMergeInAnother) {
    const TPeerRun run = RunPeer("drive-external");
    if (run.Skip) GTEST_SKIP() << run.Output;
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_NE(run.Output.find("0,0 [格2,2] 2x2"), std::string::npos) << run.Output;
}
#endif

}  // namespace
}  // namespace tavo::qt
