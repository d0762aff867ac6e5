/*
 * Stands in for a desktop in memory: windows, clipboard, focus, message queue, dialogs and
 * printing become plain state and records that a caller can script beforehand and inspect
 * afterwards. The platform object holds what controls share, guarded by one mutex, while each
 * control peer keeps its own window parameters, scroll ranges and call counters. Focus and posted
 * messages are kept per thread. Clipboard lookups try the offered formats, which are produced on
 * first read, before the stored ones. A peer does little until HandleNeeded gives it a handle;
 * from then on size and scroll changes flow back into the control through WMSize.
 */
#include "platform/headless/HeadlessPlatform.h"

#include <algorithm>
#include <iterator>

namespace tavo::headless {

namespace {
constexpr int32_t BarSize = 17;
}

// A current platform of another type is replaced by a fresh headless one, so calling this can
// change the installed platform.
HeadlessPlatform& Instance() {
    if (auto* h = dynamic_cast<HeadlessPlatform*>(&Platform())) return *h;
    return Reset();
}

HeadlessPlatform& Reset() {
    auto p = std::make_unique<HeadlessPlatform>();
    // Taken before the pointer is moved away; the object itself stays where it is, so the
    // reference holds for as long as the platform remains installed.
    HeadlessPlatform& ref = *p;
    SetPlatform(std::move(p));
    return ref;
}

std::unique_ptr<IControlPeer> HeadlessPlatform::CreateControlPeer(TCustomControl& Control) {
    return std::make_unique<HeadlessControlPeer>(*this, Control);
}

// Runs the next queued script in place of a user. The script sees ModalResult already reset to
// mrNone; if it leaves it so, or no script is queued, the form counts as cancelled.
int HeadlessPlatform::ShowModalForm(TModalForm& Form) {
    ModalForms.emplace_back(Form.FormClassName());
    Form.ModalResult = mrNone;
    if (!ModalScripts.empty()) {
        // Taken off the queue before it runs, so a form shown from inside the script gets the
        // following script.
        auto script = std::move(ModalScripts.front());
        ModalScripts.pop_front();
        script(Form);
    }
    if (Form.ModalResult == mrNone) Form.ModalResult = mrCancel;
    return Form.ModalResult;
}

int HeadlessPlatform::MessageBox(std::string_view Text, std::string_view Caption, uint32_t Flags) {
    std::lock_guard lock(mutex_);
    Messages.push_back({std::string(Text), std::string(Caption), Flags});
    // Answers are used up in order; once they run out, each box is answered with IDOK.
    if (MessageAnswers.empty()) return IDOK;
    int answer = MessageAnswers.front();
    MessageAnswers.pop_front();
    return answer;
}

bool HeadlessPlatform::OpenClipboard() {
    std::lock_guard lock(mutex_);
    // A second open fails until CloseClipboard, whichever thread asks; ClipboardBusy makes every
    // open fail.
    if (ClipboardBusy || clipboardOpen_) return false;
    clipboardOpen_ = true;
    return true;
}
void HeadlessPlatform::CloseClipboard() {
    std::lock_guard lock(mutex_);
    clipboardOpen_ = false;
}
void HeadlessPlatform::EmptyClipboard() {
    std::lock_guard lock(mutex_);
    clipboard_.clear();
    clipboardMime_.clear();
    clipboardText_.reset();
    offered_.clear();
}
void HeadlessPlatform::SetClipboardData(std::string_view FormatName, std::span<const char> Bytes) {
    std::lock_guard lock(mutex_);
    clipboard_[std::string(FormatName)].assign(Bytes.begin(), Bytes.end());
}
bool HeadlessPlatform::GetClipboardData(std::string_view FormatName, std::vector<char>& Bytes) {
    std::lock_guard lock(mutex_);
    auto it = clipboard_.find(FormatName);
    if (it == clipboard_.end()) return false;
    Bytes = it->second;
    return true;
}
// Gives 0 for a missing format as well as for one stored with no bytes.
size_t HeadlessPlatform::ClipboardDataSize(std::string_view FormatName) {
    std::lock_guard lock(mutex_);
    auto it = clipboard_.find(FormatName);
    return it == clipboard_.end() ? 0 : it->second.size();
}

// The caller must hold mutex_. The shared pointer keeps the entry alive after the lock is
// released, even if another thread replaces the clipboard meanwhile.
std::shared_ptr<HeadlessPlatform::TOffered> HeadlessPlatform::OfferedLocked(std::string_view MimeType) const {
    auto it = offered_.find(MimeType);
    return it == offered_.end() ? nullptr : it->second;
}

// Call without mutex_ held, since the producer is outside code that may use the platform. The
// returned reference lives inside Offered, so the caller must keep its shared pointer while using
// it.
const std::string& HeadlessPlatform::Make(TOffered& Offered) {
    // Made once, whichever thread reads first; a producer that raises is asked
    // again by the next read.
    std::call_once(Offered.Once, [&] {
        Offered.Data = Offered.Produce();
        Offered.Made = true;
    });
    return Offered.Data;
}

// Offered text wins over stored text and is made after the lock is dropped. Without either, the
// result is an empty optional.
std::optional<std::string> HeadlessPlatform::GetClipboardText() {
    std::shared_ptr<TOffered> offered;
    {
        std::lock_guard lock(mutex_);
        offered = OfferedLocked("text/plain");
        if (!offered) return clipboardText_;
    }
    return Make(*offered);
}
void HeadlessPlatform::SetClipboardText(std::string_view Text) {
    std::lock_guard lock(mutex_);
    // Lookups try offered_ first, so an old offer left here would hide the new text.
    offered_.erase("text/plain");
    clipboardText_ = std::string(Text);
}

// Replaces the whole clipboard. A MIME item with a producer is kept as an offer and made on first
// read; a private item with a producer is made here, under the lock; the rest is stored as given.
// Plain text goes to clipboardText_, where the text methods look.
void HeadlessPlatform::SetClipboardItems(std::vector<TClipboardItem> Items) {
    std::lock_guard lock(mutex_);
    clipboard_.clear();
    clipboardMime_.clear();
    clipboardText_.reset();
    offered_.clear();
    for (TClipboardItem& item : Items) {
        if (item.Mime && item.Produce) {
            auto offered = std::make_shared<TOffered>();
            offered->Produce = std::move(item.Produce);
            offered_[item.Format] = std::move(offered);
            continue;
        }
        if (item.Produce) {
            // A private format is a block of bytes another grid reads whole: made now.
            const std::string made = item.Produce();
            item.Bytes.assign(made.begin(), made.end());
        }
        if (!item.Mime) {
            clipboard_[item.Format] = std::move(item.Bytes);
        } else if (item.Format == "text/plain") {
            clipboardText_ = std::string(item.Bytes.begin(), item.Bytes.end());
        } else {
            clipboardMime_[item.Format] = std::move(item.Bytes);
        }
    }
}
bool HeadlessPlatform::HasClipboardMime(std::string_view MimeType) {
    std::lock_guard lock(mutex_);
    // An offered format is there without being made.
    if (offered_.count(MimeType)) return true;
    // Empty stored text counts as absent here, though ReadClipboardMime still delivers it and
    // returns true.
    if (MimeType == "text/plain") return clipboardText_ && !clipboardText_->empty();
    auto it = clipboardMime_.find(MimeType);
    return it != clipboardMime_.end() && !it->second.empty();
}
bool HeadlessPlatform::ReadClipboardMime(std::string_view MimeType,
                                         const std::function<void(std::string_view)>& Read) {
    std::unique_lock lock(mutex_);
    if (std::shared_ptr<TOffered> offered = OfferedLocked(MimeType)) {
        // The lock is released before producing; the local shared pointer keeps the data alive
        // until Read returns.
        lock.unlock();
        Read(Make(*offered));
        return true;
    }
    if (MimeType == "text/plain") {
        if (!clipboardText_) return false;
        // Stored data is handed over without a copy, so Read runs with mutex_ held to keep the
        // bytes from changing under its view.
        Read(*clipboardText_);
        return true;
    }
    auto it = clipboardMime_.find(MimeType);
    if (it == clipboardMime_.end()) return false;
    Read(std::string_view(it->second.data(), it->second.size()));
    return true;
}
// Works like ReadClipboardMime but copies the data out. Bytes is left untouched when the format is
// missing.
bool HeadlessPlatform::GetClipboardMime(std::string_view MimeType, std::vector<char>& Bytes) {
    std::unique_lock lock(mutex_);
    if (std::shared_ptr<TOffered> offered = OfferedLocked(MimeType)) {
        lock.unlock();
        const std::string& made = Make(*offered);
        Bytes.assign(made.begin(), made.end());
        return true;
    }
    if (MimeType == "text/plain") {
        if (!clipboardText_) return false;
        Bytes.assign(clipboardText_->begin(), clipboardText_->end());
        return true;
    }
    auto it = clipboardMime_.find(MimeType);
    if (it == clipboardMime_.end()) return false;
    Bytes = it->second;
    return true;
}
void HeadlessPlatform::SetClipboardMime(std::string_view MimeType, std::string_view Data) {
    std::lock_guard lock(mutex_);
    if (auto it = offered_.find(MimeType); it != offered_.end()) offered_.erase(it);
    if (MimeType == "text/plain") clipboardText_ = std::string(Data);
    else clipboardMime_[std::string(MimeType)].assign(Data.begin(), Data.end());
}
// Asks without triggering production: an offered format answers false until its first successful
// read, while stored data counts as made from the start.
bool HeadlessPlatform::ClipboardMimeMade(std::string_view MimeType) {
    std::lock_guard lock(mutex_);
    if (std::shared_ptr<TOffered> offered = OfferedLocked(MimeType)) return offered->Made;
    if (MimeType == "text/plain") return clipboardText_.has_value();
    return clipboardMime_.count(MimeType) != 0;
}

void HeadlessPlatform::Popup(TPopupMenu& Menu, int32_t X, int32_t Y) {
    TMenuItem* chosen = nullptr;
    {
        std::lock_guard lock(mutex_);
        Popups.push_back({&Menu, X, Y});
        // With no chooser set, or a chooser that returns null, the popup is recorded and nothing
        // is clicked.
        if (ChoosePopupItem) chosen = ChoosePopupItem(Menu);
    }
    // The click runs outside the lock: its handler may use the platform again.
    if (chosen) chosen->Click();
}

// Focus is looked up by the calling thread's id, so each thread has its own focused peer and sees
// null for another thread's.
HeadlessControlPeer* HeadlessPlatform::FocusedPeer() {
    std::lock_guard lock(mutex_);
    auto it = focus_.find(std::this_thread::get_id());
    return it == focus_.end() ? nullptr : it->second;
}

void HeadlessPlatform::SetFocusedPeer(HeadlessControlPeer* Peer) {
    std::lock_guard lock(mutex_);
    if (Peer)
        focus_[std::this_thread::get_id()] = Peer;
    else
        focus_.erase(std::this_thread::get_id());
}

void HeadlessPlatform::ForgetPeer(HeadlessControlPeer* Peer) {
    std::lock_guard lock(mutex_);
    // Searches the entries of every thread, because the peer may be destroyed on a different
    // thread from the one that focused it.
    std::erase_if(focus_, [Peer](const auto& Entry) { return Entry.second == Peer; });
}

void HeadlessPlatform::RegisterCursor(int Id, const TCursorImage& Image) {
    std::lock_guard lock(mutex_);
    Cursors[Id] = Image;
}

// ---------------------------------------------------------------- control peer

HeadlessControlPeer* PeerOf(TCustomControl& Control) { return dynamic_cast<HeadlessControlPeer*>(&Control.Peer()); }

HeadlessControlPeer::HeadlessControlPeer(HeadlessPlatform& Platform, TCustomControl& Control)
    : platform_(Platform), control_(Control) {}

// focus_ and posted_ hold raw pointers to this peer. Clearing both keeps a later ProcessMessages
// from running a callback for a destroyed control. The control gets no kill-focus call.
HeadlessControlPeer::~HeadlessControlPeer() {
    platform_.ForgetPeer(this);
    platform_.DropPosted(this);
}

// The message joins the queue of the posting thread, so ProcessMessages must be called on that
// same thread to run it. The peer is stored with it so that DropPosted can find it.
void HeadlessControlPeer::PostMessage(std::function<void()> Message) {
    std::lock_guard lock(platform_.mutex_);
    platform_.posted_[std::this_thread::get_id()].push_back({this, std::move(Message)});
}

void HeadlessPlatform::DropPosted(HeadlessControlPeer* Peer) {
    std::lock_guard lock(mutex_);
    for (auto it = posted_.begin(); it != posted_.end();) {
        std::erase_if(it->second, [Peer](const TPostedMessage& m) { return m.Target == Peer; });
        // An emptied queue must leave the map: ProcessMessages takes front() of any queue it finds
        // without checking for emptiness.
        it = it->second.empty() ? posted_.erase(it) : std::next(it);
    }
}

size_t HeadlessPlatform::PostedCount() {
    std::lock_guard lock(mutex_);
    auto it = posted_.find(std::this_thread::get_id());
    return it == posted_.end() ? 0 : it->second.size();
}

// Runs the calling thread's messages in posting order and returns how many ran. Messages posted by
// a running message are handled in the same call, so one that keeps reposting itself keeps the
// loop going.
int HeadlessPlatform::ProcessMessages() {
    const std::thread::id self = std::this_thread::get_id();
    int count = 0;
    for (;;) {
        std::function<void()> message;
        {
            std::lock_guard lock(mutex_);
            // Looked up afresh on each pass, because the message just run may have added to the
            // queue or removed it.
            auto it = posted_.find(self);
            if (it == posted_.end()) break;
            message = std::move(it->second.front().Message);
            it->second.pop_front();
            if (it->second.empty()) posted_.erase(it);
        }
        // Run outside the lock: a message may post or use the platform again.
        ++count;
        message();
    }
    return count;
}

void HeadlessControlPeer::HandleNeeded() {
    if (handle_) return;
    control_.CreateParams(params_);
    // Set before WMSize, so that the control can set its scroll ranges from there; without a
    // handle those calls are ignored. It also makes a nested HandleNeeded return at once.
    handle_ = true;
    ++SizeMessages;
    control_.WMSize();
}

bool HeadlessControlPeer::Showing() const { return handle_ && control_.Visible(); }

bool HeadlessControlPeer::BarAllowed(int Bar) const {
    return (params_.Style & (Bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
}

bool HeadlessControlPeer::BarShown(int Bar) const {
    // A bar needs its window style and a range with two different ends: 0..0 hides it, 0..100
    // shows it.
    return handle_ && BarAllowed(Bar) && rangeMin_[Bar] != rangeMax_[Bar];
}

// The outer size less the frame and the bar, in 64 bits: the control bounds
// its size, and this stays correct for any int32_t all the same.
int32_t HeadlessControlPeer::ClientWidth() const {
    // A client edge takes 2 pixels a side and outranks a plain border of 1. With an edge and a
    // vertical bar, an outer width of 200 leaves 200 - 4 - 17 = 179. Without a handle the full
    // outer width counts.
    int64_t frame = (params_.ExStyle & WS_EX_CLIENTEDGE) ? 2 : (params_.Style & WS_BORDER) ? 1 : 0;
    if (!handle_) frame = 0;
    int64_t w = int64_t{control_.Width()} - 2 * frame - (BarShown(SB_VERT) ? BarSize : 0);
    return static_cast<int32_t>(std::clamp<int64_t>(w, 0, INT32_MAX));
}

int32_t HeadlessControlPeer::ClientHeight() const {
    int64_t frame = (params_.ExStyle & WS_EX_CLIENTEDGE) ? 2 : (params_.Style & WS_BORDER) ? 1 : 0;
    if (!handle_) frame = 0;
    // The horizontal bar is the one that costs height.
    int64_t h = int64_t{control_.Height()} - 2 * frame - (BarShown(SB_HORZ) ? BarSize : 0);
    return static_cast<int32_t>(std::clamp<int64_t>(h, 0, INT32_MAX));
}

// Callers pass the client size measured before their change, and WMSize is sent if either
// dimension now differs.
void HeadlessControlPeer::ClientMaybeChanged(int32_t OldW, int32_t OldH) {
    if (handle_ && (OldW != ClientWidth() || OldH != ClientHeight())) {
        ++SizeMessages;
        control_.WMSize();
    }
}

void HeadlessControlPeer::BoundsChanged() {
    if (!handle_) return;
    ++SizeMessages;
    control_.WMSize();
}

// Rereads the parameters and zeroes ranges and positions, which hides both bars until the control
// sets them again. Before the first handle just the request is counted, as HandleNeeded will read
// the parameters anyway.
void HeadlessControlPeer::RecreateWnd() {
    ++RecreateCount;
    if (!handle_) return;
    control_.CreateParams(params_);
    rangeMin_[0] = rangeMin_[1] = rangeMax_[0] = rangeMax_[1] = pos_[0] = pos_[1] = 0;
    Invalidated.push_back(std::nullopt);
    // A new window always reports its size, even an unchanged one: that is what
    // sets up its scroll bars again.
    ++SizeMessages;
    control_.WMSize();
}

void HeadlessControlPeer::InvalidateRect(const std::optional<TRect>& R) {
    if (handle_) Invalidated.push_back(R);
}

void HeadlessControlPeer::Update() { ++UpdateCount; }

void HeadlessControlPeer::ScrollWindowEx(int32_t DX, int32_t DY, const TRect& Area, int Flags) {
    if (handle_) Scrolls.push_back({DX, DY, Area, Flags});
}

void HeadlessControlPeer::SetScrollRange(int Bar, int32_t Min, int32_t Max, bool) {
    if (!handle_ || (Bar != SB_HORZ && Bar != SB_VERT)) return;
    ++ScrollRangeCalls;
    // Measured before the new range is stored, because showing or hiding a bar changes the client
    // size: at 0..0 to 0..10 the vertical bar appears and the width drops by 17.
    int32_t w = ClientWidth(), h = ClientHeight();
    rangeMin_[Bar] = Min;
    rangeMax_[Bar] = Max;
    // Keeps the position inside the new range: 50 becomes 20 under 0..20. The bounds are ordered
    // first since std::clamp requires low <= high.
    pos_[Bar] = std::clamp(pos_[Bar], std::min(Min, Max), std::max(Min, Max));
    ClientMaybeChanged(w, h);
}

void HeadlessControlPeer::GetScrollRange(int Bar, int32_t& Min, int32_t& Max) const {
    if (!handle_ || (Bar != SB_HORZ && Bar != SB_VERT)) {
        Min = Max = 0;
        return;
    }
    Min = rangeMin_[Bar];
    Max = rangeMax_[Bar];
}

void HeadlessControlPeer::SetScrollPos(int Bar, int32_t Pos, bool) {
    if (!handle_ || (Bar != SB_HORZ && Bar != SB_VERT)) return;
    ++ScrollPosCalls;
    // Uses the stored range, so SetScrollRange has to come first: under the initial 0..0 every
    // position ends up 0.
    pos_[Bar] = std::clamp(Pos, std::min(rangeMin_[Bar], rangeMax_[Bar]), std::max(rangeMin_[Bar], rangeMax_[Bar]));
}

int32_t HeadlessControlPeer::GetScrollPos(int Bar) const {
    if (!handle_ || (Bar != SB_HORZ && Bar != SB_VERT)) return 0;
    return pos_[Bar];
}

int32_t HeadlessControlPeer::GetSystemMetrics(int Index) const {
    return (Index == SM_CXVSCROLL || Index == SM_CYHSCROLL) ? BarSize : 0;
}

bool HeadlessControlPeer::Focused() const { return platform_.FocusedPeer() == this; }

// The old peer loses focus and is notified before this one takes it, and each control is told
// about the other. Focusing the peer that already has focus does nothing.
void HeadlessControlPeer::SetFocus() {
    HeadlessControlPeer* old = platform_.FocusedPeer();
    if (old == this) return;
    if (old) old->KillFocus(&control_);
    // A kill-focus handler may have moved the focus elsewhere already.
    if (platform_.FocusedPeer()) return;
    platform_.SetFocusedPeer(this);
    control_.WMSetFocus(old ? &old->control_ : nullptr);
}

void HeadlessControlPeer::KillFocus(TCustomControl* Next) {
    if (platform_.FocusedPeer() != this) return;
    // Cleared before the notification, so the handler sees the control as unfocused and a SetFocus
    // it makes elsewhere can go through.
    platform_.SetFocusedPeer(nullptr);
    control_.WMKillFocus(Next);
}

void HeadlessControlPeer::PressMouse(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y, uint32_t Time,
                                     bool Double) {
    SetMessageTime(Time);
    // The caller's Double flag counts when the window class has CS_DBLCLKS; otherwise a left press
    // is judged by the control from its time. On a double click DblClick comes first, then
    // MouseDown with ssDouble added.
    bool twice = Double && (params_.WindowClassStyle & CS_DBLCLKS);
    if (!twice && Button == mbLeft) twice = control_.PressIsDoubleClick(Time);
    if (twice) {
        control_.DblClick();
        Shift |= ssDouble;
    }
    control_.MouseDown(Button, Shift, X, Y);
}

void HeadlessControlPeer::ReleaseMouse(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y, uint32_t Time) {
    SetMessageTime(Time);
    control_.MouseUp(Button, Shift, X, Y);
}

RecordingCanvas HeadlessControlPeer::PaintNow() {
    RecordingCanvas canvas;
    // Starts the canvas with the control's font, so text drawn before any font change is recorded
    // with it.
    canvas.Font = control_.Font();
    control_.PaintOn(canvas);
    return canvas;
}

// Resets the records and counters; handle, scroll state, focus and posted messages stay as they
// are.
void HeadlessControlPeer::ClearRecords() {
    Invalidated.clear();
    Scrolls.clear();
    UpdateCount = RecreateCount = SizeMessages = ScrollRangeCalls = ScrollPosCalls = 0;
    Screen.Clear();
}

std::unique_ptr<TPrinter> HeadlessPlatform::CreatePrinter() {
    // The callback captures this platform, so the printer must not outlive it. Finished documents
    // are appended under the lock.
    auto printer = std::make_unique<RecordingPrinter>([this](TRecordedDocument Doc) {
        std::lock_guard lock(mutex_);
        PrintedDocuments.push_back(std::move(Doc));
    });
    // Copied at creation: changing PrinterFailAtPage later does not affect this printer.
    printer->FailAtPage = PrinterFailAtPage;
    return printer;
}

}  // namespace tavo::headless
