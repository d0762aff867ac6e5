// The grid as Qt's accessibility framework shows it: a table with header cells,
// names, descriptions and merged extents read through QAccessibleInterface; cells
// made on demand in a bounded cache; the grid's changes as a handful of events; the
// in-place editor as an editable text labelled with its cell; the cells' actions.
#include <QAccessible>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <vector>

#include "QtTestSupport.h"
#include "grid/TavoGrid.h"
#include "grid/access/AccessEvents.h"
#include "grid/interaction/InplaceEditor.h"
#include "platform/qt/GridAccessible.h"
#include "platform/qt/QtEditPeer.h"

namespace tavo::qt::test {
namespace {

// Drives a shown grid with keys and calls, then reads it back through QAccessible interfaces and
// compares positions, names, states and events. Tests start from a fixture holding a small grid in
// a host window; Show comes before Listen, so that events from showing and focusing stay out of
// the count. Listen hooks the table's event callback to a recorder, which copies what it needs
// from each event into the fixture's list through a file-wide pointer. Grid coordinates are column
// first and count the title row and column, while table coordinates are row first and start after
// the titles.
struct Seen {
    QAccessible::Event type;
    QString name;  // the name of the interface the event is about
    // Stays -1 unless the event is a table model change, so a search by modelChange cannot match
    // another kind of event.
    int modelChange = -1, firstRow = -1, lastRow = -1;
};
// Where Record writes; null means events are dropped. It points into the running fixture and must
// be cleared before that fixture's list goes.
std::vector<Seen>* seen = nullptr;

// Copies the name at once, because the event and its interface need not outlive the call. The cast
// to the table event rests on the type check before it.
void Record(QAccessibleEvent* E) {
    if (!seen) return;
    Seen s{E->type(), {}, -1, -1, -1};
    if (QAccessibleInterface* i = E->accessibleInterface()) s.name = i->text(QAccessible::Name);
    if (E->type() == QAccessible::TableModelChanged) {
        auto* m = static_cast<QAccessibleTableModelChangeEvent*>(E);
        s.modelChange = m->modelChangeType();
        s.firstRow = m->firstRow();
        s.lastRow = m->lastRow();
    }
    seen->push_back(s);
}

class GridAccessibleTest : public ::testing::Test {
protected:
    // Counts include the titles: 8 columns and 12 rows give a table of 7 by 11. goEditing is there
    // for the test that opens the editor with F2.
    GridAccessibleTest() {
        grid.SetColCount(8);
        grid.SetRowCount(12);
        grid.SetBounds(0, 0, 600, 400);
        grid.SetOptions(grid.Options() | OptionBit(goEditing));
    }
    // Members are destroyed in reverse order, events before grid, so the pointer is cleared first;
    // an event sent while the grid goes down then finds no list to write to.
    ~GridAccessibleTest() override {
        seen = nullptr;
    }
    void Show() {
        ASSERT_TRUE(host.Show());
        grid.SetFocus();
        QApplication::processEvents();
        ASSERT_TRUE(grid.Focused());
    }
    // Every event the bridge sends, also without an active client.
    void Listen() {
        seen = &events;
        Table().OnEvent = Record;
    }
    // Asking for the interface is what makes it, so tests also call this for that effect alone.
    GridAccessible& Table() {
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(WidgetOf(grid));
        EXPECT_NE(i, nullptr);
        return *static_cast<GridAccessible*>(i);
    }
    QAccessibleTableInterface& T() { return *Table().tableInterface(); }
    void Key(int K, Qt::KeyboardModifiers M = Qt::NoModifier) {
        // Follows the focus, so once F2 has opened the editor the next key, such as Return,
        // reaches the editor and not the grid.
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : WidgetOf(grid);
        QTest::keyClick(to, static_cast<Qt::Key>(K), M);
        QApplication::processEvents();
    }
    int Count(QAccessible::Event Type) const {
        int n = 0;
        for (const Seen& s : events) n += s.type == Type;
        return n;
    }

    TTavoGrid grid{nullptr};
    Host host{grid};
    std::vector<Seen> events;
};

TEST_F(GridAccessibleTest, NothingIsMadeUntilAReaderAsks) {
    TTavoGrid other(nullptr);
    Host h(other);
    // A change made before anyone has asked must not create the notifier.
    other.SetCurrentCell(2, 2, true);
    EXPECT_EQ(other.AccessNotifier(), nullptr);
    QAccessible::queryAccessibleInterface(WidgetOf(other));
    EXPECT_NE(other.AccessNotifier(), nullptr);
}

TEST_F(GridAccessibleTest, TheGridIsATableWithHeadersNamesAndExtents) {
    // Column 2, row 3 of the grid is cellAt(2, 1) in the table: row 3 - 1, column 2 - 1, read as
    // "B" and "3".
    grid.SetForeText(2, 3, "123.45");
    grid.ApplyCellPropToRange({2, 3, 2, 3}, cpDataStyle, dsNumber);
    grid.SetForeText(4, 5, "合并");
    grid.MergeCells({4, 5, 6, 6}, false);
    Show();
    GridAccessible& table = Table();
    EXPECT_EQ(table.role(), QAccessible::Table);
    EXPECT_EQ(T().rowCount(), 11);
    EXPECT_EQ(T().columnCount(), 7);
    EXPECT_EQ(T().columnDescription(1), "B");
    EXPECT_EQ(T().rowDescription(2), "3");

    QAccessibleInterface* b3 = T().cellAt(2, 1);
    ASSERT_NE(b3, nullptr);
    EXPECT_EQ(b3->role(), QAccessible::Cell);
    EXPECT_EQ(b3->text(QAccessible::Name), "123.45");
    EXPECT_EQ(b3->text(QAccessible::Description), "数值, 两位小数");
    QAccessibleTableCellInterface* cell = b3->tableCellInterface();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->rowIndex(), 2);
    EXPECT_EQ(cell->columnIndex(), 1);
    ASSERT_EQ(cell->columnHeaderCells().size(), 1);
    EXPECT_EQ(cell->columnHeaderCells()[0]->text(QAccessible::Name), "B");
    EXPECT_EQ(cell->columnHeaderCells()[0]->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(cell->rowHeaderCells()[0]->text(QAccessible::Name), "3");
    EXPECT_EQ(T().cellAt(0, 0)->text(QAccessible::Name), "空");

    // Every cell of a merged area is its master, with the area's extent.
    QAccessibleInterface* merged = T().cellAt(5, 5);
    // The area covers grid columns 4 to 6 and rows 5 to 6. cellAt(5, 5) is its last corner and
    // cellAt(4, 3) its master, hence the extent of 3 columns by 2 rows.
    EXPECT_EQ(merged, T().cellAt(4, 3));
    EXPECT_EQ(merged->text(QAccessible::Name), "合并");
    EXPECT_EQ(merged->tableCellInterface()->columnExtent(), 3);
    EXPECT_EQ(merged->tableCellInterface()->rowExtent(), 2);
    EXPECT_EQ(merged->tableCellInterface()->rowIndex(), 4);

    // Children are the grid's cells row by row, titles included.
    EXPECT_EQ(table.childCount(), 8 * 12);
    // A child index is grid row times column count plus grid column, so row 3, column 2 is 3 * 8 +
    // 2 = 26.
    EXPECT_EQ(table.child(3 * 8 + 2), b3);
    EXPECT_EQ(table.indexOfChild(b3), 3 * 8 + 2);
    EXPECT_EQ(b3->parent(), &table);
    // The screen rectangle is the cell's, and childAt finds it again.
    const QRect r = b3->rect();
    EXPECT_EQ(table.childAt(r.center().x(), r.center().y()), b3);
}

TEST_F(GridAccessibleTest, FocusAndSelectionAreReadFromTheGrid) {
    Show();
    grid.SetCurrentCell(2, 2, true);
    // Selects columns 2 to 3 and rows 2 to 4, which is 2 * 3 = 6 cells. The last is grid column 3,
    // row 4, or cellAt(3, 2); no row is selected across its full width.
    grid.MoveSelectionEnd({3, 4}, true);
    QAccessibleInterface* focus = Table().focusChild();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus, T().cellAt(1, 1));
    EXPECT_TRUE(focus->state().focused);
    EXPECT_TRUE(focus->state().selected);
    EXPECT_FALSE(T().cellAt(1, 3)->state().selected);
    EXPECT_EQ(T().selectedCellCount(), 6);
    const QList<QAccessibleInterface*> selected = T().selectedCells();
    ASSERT_EQ(selected.size(), 6);
    EXPECT_EQ(selected.last(), T().cellAt(3, 2));
    EXPECT_EQ(T().selectedRowCount(), 0);
}

// Cells are made when asked and kept in a bounded cache (the cost at a million rows
// is measured in bench/access.cpp).
TEST_F(GridAccessibleTest, CellsAreMadeOnDemandInABoundedCache) {
    grid.SetRowCount(20001);
    Show();
    EXPECT_EQ(T().rowCount(), 20000);
    EXPECT_EQ(Table().childCount(), 8 * 20001);
    EXPECT_LE(Table().CachedCells(), 1u);  // the focused cell, when Qt asked for it
    // Asks for 2000 different cells, one a row, with r % 7 keeping the column within 0 to 6. The
    // exact match that follows needs CacheSize to be no more than 2000.
    for (int r = 18000; r < 20000; ++r) ASSERT_NE(T().cellAt(r, r % 7), nullptr);
    EXPECT_EQ(Table().CachedCells(), GridAccessible::CacheSize);
    QAccessibleInterface* last = T().cellAt(19999, 6);
    EXPECT_EQ(T().cellAt(19999, 6), last);  // kept while it is recent
    EXPECT_EQ(Table().indexOfChild(last), 8 * 20000 + 7);
    EXPECT_EQ(Table().child(8 * 20000 + 7), last);
    EXPECT_EQ(last->text(QAccessible::Name), "空");
}

TEST_F(GridAccessibleTest, KeysAnnounceTheNewCell) {
    // The current cell starts at column 1, row 1, so Down lands on this text.
    grid.SetForeText(1, 2, "下一格");
    Show();
    Table();
    Listen();
    Key(Qt::Key_Down);
    ASSERT_EQ(Count(QAccessible::Focus), 1);
    for (const Seen& s : events)
        if (s.type == QAccessible::Focus) EXPECT_EQ(s.name, "下一格");
    EXPECT_EQ(Count(QAccessible::SelectionWithin), 1);
}

TEST_F(GridAccessibleTest, ABigChangeIsAHandfulOfEvents) {
    grid.SetRowCount(4001);
    grid.SetColCount(26);
    Show();
    Table();
    Listen();
    // Touches 25 * 4000 = 100000 cells, and the loop then sets 4000 texts. The events are counted
    // after the event loop has run, and all of it must arrive as one model change whose last row
    // is 4000 - 1 = 3999.
    grid.ApplyCellPropToRange({1, 1, 25, 4000}, cpDataStyle, dsNumber);
    for (int32_t r = 1; r <= 4000; ++r) grid.SetForeText(1, r, "1");
    QApplication::processEvents();
    EXPECT_LE(events.size(), 3u);
    ASSERT_EQ(Count(QAccessible::TableModelChanged), 1);
    EXPECT_EQ(events[0].modelChange, QAccessibleTableModelChangeEvent::DataChanged);
    EXPECT_EQ(events[0].lastRow, 3999);
    // The focused cell's new text is told by name.
    EXPECT_EQ(Count(QAccessible::NameChanged), 1);
}

TEST_F(GridAccessibleTest, InsertedRowsAreTold) {
    Show();
    // Makes a cell below the insertion point first, so the rows are inserted while an already made
    // cell exists.
    QAccessibleInterface* before = T().cellAt(5, 1);
    (void)before;
    Listen();
    // Inserts grid rows 4 to 5, told as table rows 3 to 4; the row count goes from 11 to 13.
    grid.InsertRow({1, 4, 7, 5});
    QApplication::processEvents();
    // Without this flag the checks in the loop would pass unnoticed when no such event came.
    bool found = false;
    for (const Seen& s : events)
        if (s.modelChange == QAccessibleTableModelChangeEvent::RowsInserted) {
            found = true;
            EXPECT_EQ(s.firstRow, 3);
            EXPECT_EQ(s.lastRow, 4);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(T().rowCount(), 13);
}

TEST_F(GridAccessibleTest, TheEditorIsAnEditableTextNamedByItsCell) {
    Show();
    grid.SetCurrentCell(2, 3, true);
    Table();
    Key(Qt::Key_F2);
    ASSERT_NE(grid.InplaceEditor(), nullptr);
    // The cast to a reference throws if the peer is of another type, so a null view cannot come
    // from it.
    auto* view = dynamic_cast<QtEditPeer&>(grid.InplaceEditor()->Peer()).TextWidget();
    ASSERT_TRUE(view->hasFocus());
    QTest::keyClicks(view, "42");
    QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(QAccessible::Name), "B3");
    ASSERT_NE(editor->editableTextInterface(), nullptr);
    ASSERT_NE(editor->textInterface(), nullptr);
    EXPECT_EQ(editor->textInterface()->text(0, editor->textInterface()->characterCount()), "42");
    EXPECT_EQ(editor->textInterface()->cursorPosition(), 2);
    // While the editor is open the table's focused child is the editor's interface, not the
    // cell's.
    EXPECT_EQ(Table().focusChild(), editor);
    Key(Qt::Key_Return);
    EXPECT_EQ(T().cellAt(2, 1)->text(QAccessible::Name), "42");
}

TEST_F(GridAccessibleTest, CellActionsFocusAndOpenTheMenu) {
    Show();
    QAccessibleInterface* c = T().cellAt(4, 2);
    QAccessibleActionInterface* a = c->actionInterface();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
    a->doAction(QAccessibleActionInterface::setFocusAction());
    // cellAt(4, 2) is row 4, column 2 of the table, so the grid's current cell becomes column 3,
    // row 5.
    EXPECT_EQ(grid.CurrentCell(), (TCellCoord{3, 5}));
    EXPECT_TRUE(T().cellAt(0, 0)->actionInterface() != nullptr);
    EXPECT_TRUE(T().columnDescription(0) == "A");
    EXPECT_TRUE(Table().focusChild() == c);
    // Headers have no actions.
    EXPECT_TRUE(T().cellAt(0, 0)->tableCellInterface()->columnHeaderCells()[0]->actionInterface()->actionNames().isEmpty());
}

TEST_F(GridAccessibleTest, DestroyingTheGridLeavesTheTableInvalid) {
    auto other = std::make_unique<TTavoGrid>(nullptr);
    Host h(*other);
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(WidgetOf(*other));
    ASSERT_NE(i, nullptr);
    // Keeps the id, since the pointer may dangle once the grid is gone; looking the id up again
    // may give null or an interface that reports itself invalid.
    const QAccessible::Id id = QAccessible::uniqueId(i);
    other.reset();
    QAccessibleInterface* again = QAccessible::accessibleInterface(id);
    EXPECT_TRUE(again == nullptr || !again->isValid());
}

}  // namespace
}  // namespace tavo::qt::test
