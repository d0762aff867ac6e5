// The headless printer: pages recorded in memory.
#include "platform/headless/RecordingPrinter.h"

#include "platform/runtime/Exceptions.h"

namespace tavo::headless {

// Collects the strings as they were passed to DrawText, prefixes included.
std::vector<std::string> TRecordedPage::Texts() const {
    std::vector<std::string> texts;
    for (const TCanvasOp& op : Canvas.Ops)
        if (op.kind == TCanvasOp::Text && !(op.flags & DT_CALCRECT)) texts.push_back(op.text);
    return texts;
}

bool RecordingPrinter::BeginDoc(const TPrintJob& Job) {
    doc_ = TRecordedDocument{};
    doc_.Job = Job;
    // The first page exists from the start, so drawing needs no NewPage before it.
    doc_.Pages.emplace_back();
    open_ = true;
    return true;
}

TCanvas& RecordingPrinter::Canvas() {
    if (!open_) throw Exception("The printer is not printing");
    return doc_.Pages.back().Canvas;
}

void RecordingPrinter::SetPageTransform(double Scale, double OffsetX, double OffsetY) {
    TRecordedPage& page = doc_.Pages.back();
    page.Scale = Scale;
    page.OffsetX = OffsetX;
    page.OffsetY = OffsetY;
}

void RecordingPrinter::NewPage() {
    if (!open_) throw Exception("The printer is not printing");
    // Thrown before the page is added: with FailAtPage 3 and two pages recorded, 2 + 1 matches and
    // the document keeps its two pages. Page 1 comes from BeginDoc, so a value of 1 never matches
    // here.
    if (FailAtPage > 0 && static_cast<int>(doc_.Pages.size()) + 1 == FailAtPage) throw Exception("printer gone");
    doc_.Pages.emplace_back();
}

void RecordingPrinter::EndDoc() {
    if (!open_) return;
    // Closed before the document is moved out, so a later EndDoc or Abort does nothing and Done
    // gets each document once.
    open_ = false;
    if (done_) done_(std::move(doc_));
}

void RecordingPrinter::Abort() {
    if (!open_) return;
    open_ = false;
    doc_.Aborted = true;
    if (done_) done_(std::move(doc_));
}

}  // namespace tavo::headless
