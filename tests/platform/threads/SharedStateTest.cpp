// Two threads, each building and using headless grids of its own at the same
// time, over the process-wide state they share: the platform in use, the
// cursor table, the clipboard format names, the headless platform's message
// boxes and clipboard. Built and run under ThreadSanitizer by ./dev test
// (build-tsan), where any unguarded access fails the run.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "grid/TavoGrid.h"
#include "grid/interaction/InplaceEditor.h"
#include "platform/Application.h"
#include "platform/headless/HeadlessPlatform.h"

namespace tavo {
namespace {

struct TThreadOutcome {
    int FocusLost = 0;       // times the thread's own grid lost the focus to the other thread
    int PaintsWithText = 0;  // paints that drew the thread's text
    std::string FormatName;  // the clipboard format the thread registered, read back
    bool CursorKnown = false;
};

void UseGrids(int Id, std::atomic<bool>& Go, TThreadOutcome& Out) {
    while (!Go) std::this_thread::yield();
    const std::string text = "thread " + std::to_string(Id);
    for (int round = 0; round < 25; ++round) {
        // Every constructor writes the cursor table and creates a window on the shared platform.
        TTavoGrid grid(nullptr);
        grid.SetBounds(0, 0, 400, 300);
        grid.HandleNeeded();
        grid.SetFocus();
        grid.SetForeText(1, 1, text);
        grid.GetCellInfo(2, 2).DataStyle = dsNumber;
        grid.SetForeText(2, 2, "not a number");  // shows a message box
        uint16_t key = vk::VK_DOWN;
        grid.KeyDown(key, 0);
        headless::RecordingCanvas canvas = headless::PeerOf(grid)->PaintNow();
        for (const auto& op : canvas.Ops)
            if (op.kind == headless::TCanvasOp::Text && op.text == text) {
                ++Out.PaintsWithText;
                break;
            }
        if (!grid.Focused()) ++Out.FocusLost;

        uint16_t format = RegisterClipboardFormat("format of " + text);
        Out.FormatName = ClipboardFormatName(format);
        if (OpenClipboard()) {
            SetClipboardData(format, {static_cast<uint8_t>(Id)});
            CloseClipboard();
        }
        GetClipboardData(format);
        Out.CursorKnown = Screen().Cursor(CellCursor) != nullptr;
    }
}

TEST(SharedState, TwoThreadsBuildAndUseTheirOwnHeadlessGrids) {
    headless::HeadlessPlatform& platform = headless::Reset();
    std::atomic<bool> go{false};
    TThreadOutcome a, b;
    std::thread ta(UseGrids, 1, std::ref(go), std::ref(a));
    std::thread tb(UseGrids, 2, std::ref(go), std::ref(b));
    go = true;
    ta.join();
    tb.join();
    for (const TThreadOutcome* o : {&a, &b}) {
        EXPECT_EQ(o->FocusLost, 0) << "the keyboard focus is kept per thread";
        EXPECT_EQ(o->PaintsWithText, 25);
        EXPECT_TRUE(o->CursorKnown);
    }
    EXPECT_EQ(a.FormatName, "format of thread 1");
    EXPECT_EQ(b.FormatName, "format of thread 2");
    EXPECT_EQ(platform.Messages.size(), 50u);
}

// A grid focused on one thread and destroyed on another leaves no focus behind
// on the first (where a later SetFocus would otherwise reach the freed window).
TEST(SharedState, GridHandedToAnotherThreadTakesItsFocusAlong) {
    headless::Reset();
    auto grid = std::make_unique<TTavoGrid>(nullptr);
    grid->HandleNeeded();
    grid->SetFocus();
    std::thread([&] {
        EXPECT_FALSE(grid->Focused()) << "the focus belongs to the thread that gave it";
        grid.reset();
    }).join();
    TTavoGrid next(nullptr);
    next.HandleNeeded();
    next.SetFocus();
    EXPECT_TRUE(next.Focused());
}

// A character typed into a grid is posted to its editor: it waits in the queue of
// the thread that typed it. Another thread's message loop runs its own queue only
// (running this one there would touch the grid from two threads, and the grid
// may be gone by then).
TEST(SharedState, PostedMessagesRunOnlyOnTheThreadThatPostedThem) {
    headless::HeadlessPlatform& platform = headless::Reset();
    auto grid = std::make_unique<TTavoGrid>(nullptr);
    grid->SetBounds(0, 0, 400, 300);
    grid->HandleNeeded();
    grid->SetOptions(grid->Options() | OptionBit(goEditing));
    grid->SetFocus();
    grid->WMChar(U'7');
    ASSERT_EQ(platform.PostedCount(), 1u);

    int ranElsewhere = -1;
    size_t waitingElsewhere = 99;
    std::thread([&] {
        // Thread B has a grid of its own and a message of its own to run.
        TTavoGrid other(nullptr);
        other.HandleNeeded();
        int otherRan = 0;
        other.PostMessage([&] { ++otherRan; });
        waitingElsewhere = platform.PostedCount();
        ranElsewhere = platform.ProcessMessages();
        EXPECT_EQ(otherRan, 1);
    }).join();
    EXPECT_EQ(waitingElsewhere, 1u) << "thread B sees only its own message";
    EXPECT_EQ(ranElsewhere, 1) << "thread B ran its own message and not A's character";
    EXPECT_EQ(grid->InplaceEditor()->Text(), "") << "the character waits for thread A";

    EXPECT_EQ(platform.ProcessMessages(), 1);
    EXPECT_EQ(grid->InplaceEditor()->Text(), "7");

    // A window destroyed with messages waiting leaves none behind to run.
    grid->WMChar(U'8');
    grid.reset();
    EXPECT_EQ(platform.PostedCount(), 0u);
    EXPECT_EQ(platform.ProcessMessages(), 0);
}

// The platform in use is created once, however many threads ask first.
TEST(SharedState, ThreadsAskingForThePlatformTogetherGetTheSameOne) {
    SetPlatform(nullptr);
    std::atomic<bool> go{false};
    std::vector<IPlatform*> seen(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            seen[i] = &Platform();
        });
    go = true;
    for (auto& t : threads) t.join();
    for (IPlatform* p : seen) EXPECT_EQ(p, seen[0]);
}

}  // namespace
}  // namespace tavo
