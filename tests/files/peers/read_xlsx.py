# Prints what openpyxl reads from an XLSX file, one fact per line, for the
# grid's tests to compare: cell values and number formats, fonts, fills, borders,
# alignments, merged areas, column widths, hidden rows and columns, frozen panes.
import sys
import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
print("sheet", sheet.title)
print("freeze", sheet.freeze_panes)
for area in sorted(str(r) for r in sheet.merged_cells.ranges):
    print("merge", area)
for letter, dim in sorted(sheet.column_dimensions.items()):
    if dim.width:
        print("width", letter, round(dim.width * 7), "hidden" if dim.hidden else "")
for index, dim in sorted(sheet.row_dimensions.items()):
    if dim.hidden:
        print("hiddenrow", index)
for row in sheet.iter_rows():
    for c in row:
        if c.value is None and not c.has_style:
            continue
        f = c.font
        color = f.color.rgb if f.color is not None and f.color.type == "rgb" else None
        fill = c.fill.fgColor.rgb if c.fill.fill_type == "solid" else None
        b = c.border
        sides = ",".join(f"{n}:{getattr(b, n).style}" for n in ("left", "right", "top", "bottom") if getattr(b, n).style)
        print("cell", c.coordinate, repr(c.value), c.number_format, f.name, f.sz, int(bool(f.b)), int(bool(f.i)),
              f.u or "", int(bool(f.strike)), color, fill, sides or "-", c.alignment.horizontal,
              c.alignment.vertical, int(bool(c.alignment.wrap_text)))
