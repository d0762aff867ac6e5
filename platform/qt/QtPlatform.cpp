// The Qt platform's application services: message boxes, the clipboard, popup
// menus, the screen, cursors, the printer and the exception handler of the
// event loop. The control windows live in QtControlPeer.cpp.
#include "platform/qt/QtPlatform.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStyleHints>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

#include "platform/Menus.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControlPeer.h"
#include "platform/qt/GridAccessible.h"
#include "platform/qt/QtEditPeer.h"
#include "platform/qt/QtOfferedMimeData.h"

namespace tavo::qt {

namespace {

std::function<void(const std::exception&)>& ExceptionHandler() {
    static std::function<void(const std::exception&)> handler;
    return handler;
}

// The Chinese face names the grid's fonts carry, and the installed faces of the
// same style that stand in for them: a Ming (serif) face for the cell font and
// a Kai (brush) face for the dialog font.
struct TSubstitution {
    const char* Name;
    std::initializer_list<const char*> Faces;
};
const TSubstitution Substitutions[] = {
    {"宋体", {"AR PL UMing CN", "AR PL UMing TW", "Noto Serif CJK SC", "Noto Serif CJK TC", "Source Han Serif SC"}},
    {"SimSun", {"AR PL UMing CN", "AR PL UMing TW", "Noto Serif CJK SC", "Noto Serif CJK TC", "Source Han Serif SC"}},
    {"新宋体", {"AR PL UMing CN", "AR PL UMing TW", "Noto Serif CJK SC"}},
    {"楷体_GB2312", {"AR PL UKai CN", "AR PL UKai TW", "AR PL UMing CN", "Noto Serif CJK SC"}},
    {"楷体", {"AR PL UKai CN", "AR PL UKai TW", "AR PL UMing CN", "Noto Serif CJK SC"}},
};

QByteArray ToByteArray(std::span<const char> Bytes) {
    return QByteArray(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
}

void BuildMenu(QMenu& Menu, const TMenuItem& Items, std::map<QAction*, TMenuItem*>& Actions) {
    for (int32_t i = 0; i < Items.Count(); ++i) {
        TMenuItem* item = Items.Items(i);
        if (!item->Visible) continue;
        if (item->Caption == "-") {
            Menu.addSeparator();
        } else if (item->Count() > 0) {
            QMenu* sub = Menu.addMenu(ToQString(item->Caption.view()));
            sub->setEnabled(item->Enabled);
            BuildMenu(*sub, *item, Actions);
        } else {
            QAction* action = Menu.addAction(ToQString(item->Caption.view()));
            action->setEnabled(item->Enabled);
            Actions[action] = item;
        }
    }
}

Qt::CursorShape StockCursor(int Cursor) {
    switch (Cursor) {
        case -1: return Qt::BlankCursor;      // crNone
        case crCross: return Qt::CrossCursor;
        case crIBeam: return Qt::IBeamCursor;
        case -6: return Qt::SizeBDiagCursor;  // crSizeNESW
        case crSizeNS: return Qt::SizeVerCursor;
        case -8: return Qt::SizeFDiagCursor;  // crSizeNWSE
        case crSizeWE: return Qt::SizeHorCursor;
        case -10: return Qt::UpArrowCursor;   // crUpArrow
        case -11: return Qt::WaitCursor;      // crHourGlass
        case crDrag: return Qt::DragMoveCursor;
        case -13: return Qt::ForbiddenCursor;  // crNoDrop
        case crHSplit: return Qt::SplitHCursor;
        case crVSplit: return Qt::SplitVCursor;
        case crMultiDrag: return Qt::DragCopyCursor;
        case -17: return Qt::WaitCursor;       // crSQLWait
        case -18: return Qt::ForbiddenCursor;  // crNo
        case -19: return Qt::BusyCursor;       // crAppStart
        case -20: return Qt::WhatsThisCursor;  // crHelp
        case crHandPoint: return Qt::PointingHandCursor;
        case crSizeAll: return Qt::SizeAllCursor;
        default: return Qt::ArrowCursor;
    }
}

}  // namespace

// ---------------------------------------------------------------- entry points

void UseQtPlatform() {
    // Screen readers see every grid as a table (GridAccessible.cpp); Qt asks the
    // factory only while an accessibility client is active.
    InstallGridAccessibility();
    // The grid and its dialogs speak Chinese; Qt's own dialogs and buttons (the
    // colour dialog, the buttons of a message box) are made to speak it too, with
    // Qt's translations (Debian's qt6-translations-l10n). Installed once.
    constexpr const char* TranslatorName = "tavogrid-qtbase_zh_CN";
    if (qApp && !qApp->findChild<QTranslator*>(TranslatorName)) {
        auto* translator = new QTranslator(qApp);
        translator->setObjectName(TranslatorName);
        if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;  // not installed: Qt's dialogs stay in English
    }
    for (const auto& s : Substitutions) {
        QStringList faces;
        for (const char* f : s.Faces) faces << QString::fromUtf8(f);
        QFont::insertSubstitutions(QString::fromUtf8(s.Name), faces);
    }
    // Units that measure the platform (the page settings' device units) measure again.
    SetPlatform(std::make_unique<QtPlatform>());
}

QtPlatform* Current() { return dynamic_cast<QtPlatform*>(&Platform()); }

QWidget* WidgetOf(TCustomControl& Control) {
    QtControlPeer* peer = PeerOf(Control);
    return peer ? peer->Widget() : nullptr;
}

void SetParentWidget(TCustomControl& Control, QWidget* Parent) {
    QWidget* w = WidgetOf(Control);
    if (!w) return;
    w->setParent(Parent);
    w->setGeometry(Control.Left(), Control.Top(), Control.Width(), Control.Height());
    if (Control.Visible()) w->show();
}

void SetExceptionHandler(std::function<void(const std::exception&)> Handler) { ExceptionHandler() = std::move(Handler); }

Exception UnknownException() {
    std::string type = "unknown type";
    if (const std::type_info* info = abi::__cxa_current_exception_type()) {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(info->name(), nullptr, nullptr, &status),
                                                    std::free);
        type = status == 0 && name ? name.get() : info->name();
    }
    return Exception("Exception of type " + type);
}

std::string ClipboardMimeType(std::string_view FormatName) {
    // The way Qt names a registered Windows clipboard format, so the block keeps
    // its name on every platform Qt runs on.
    return "application/x-qt-windows-mime;value=\"" + std::string(FormatName) + "\"";
}

// ---------------------------------------------------------------- platform

QtPlatform::QtPlatform() = default;
QtPlatform::~QtPlatform() = default;

std::unique_ptr<IControlPeer> QtPlatform::CreateControlPeer(TCustomControl& Control) {
    return std::make_unique<QtControlPeer>(*this, Control);
}

std::unique_ptr<IControlPeer> QtPlatform::CreateEditPeer(TCustomControl& Edit) {
    // An edit box shows its text in a text widget of Qt's own.
    return std::make_unique<QtEditPeer>(*this, Edit);
}

void QtPlatform::MessageBeep() { QApplication::beep(); }

uint32_t QtPlatform::DoubleClickTime() {
    return static_cast<uint32_t>(std::max(0, QGuiApplication::styleHints()->mouseDoubleClickInterval()));
}

void QtPlatform::HandleException(const std::exception& E) {
    if (ExceptionHandler()) {
        ExceptionHandler()(E);
        return;
    }
    // The event that raised it is still being handled (maybe a paint): show the
    // message once it has finished.
    QString text = QString::fromUtf8(E.what());
    QTimer::singleShot(0, qApp, [text] {
        QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), text);
    });
}

int QtPlatform::MessageBox(std::string_view Text, std::string_view Caption, uint32_t Flags) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(ToQString(Caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(Text));
    switch (Flags & 0xF0) {
        case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
    }
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    QPushButton* cancel = (Flags & 0xF) == MB_OKCANCEL ? box.addButton(QMessageBox::Cancel) : nullptr;
    box.setDefaultButton(cancel && (Flags & MB_DEFBUTTON2) ? cancel : ok);
    // Escape and the close button answer Cancel, or OK when there is only OK.
    box.setEscapeButton(cancel ? cancel : ok);
    box.exec();
    return cancel && box.clickedButton() == cancel ? IDCANCEL : IDOK;
}

// ---------------------------------------------------------------- clipboard

bool QtPlatform::OpenClipboard() {
    if (clipboardOpen_) return false;
    clipboardOpen_ = true;
    return true;
}

void QtPlatform::CloseClipboard() {
    if (!clipboardOpen_) return;
    clipboardOpen_ = false;
    if (pending_) QGuiApplication::clipboard()->setMimeData(pending_.release());
}

void QtPlatform::EmptyClipboard() {
    pending_ = std::make_unique<QMimeData>();
    if (!clipboardOpen_) QGuiApplication::clipboard()->setMimeData(pending_.release());
}

void QtPlatform::SetClipboardData(std::string_view FormatName, std::span<const char> Bytes) {
    if (!pending_) {
        // Added to what the clipboard holds, as when it was not emptied first.
        pending_ = std::make_unique<QMimeData>();
        if (const QMimeData* now = QGuiApplication::clipboard()->mimeData())
            for (const QString& f : now->formats()) pending_->setData(f, now->data(f));
    }
    pending_->setData(QString::fromStdString(ClipboardMimeType(FormatName)), ToByteArray(Bytes));
    if (!clipboardOpen_) QGuiApplication::clipboard()->setMimeData(pending_.release());
}

bool QtPlatform::GetClipboardData(std::string_view FormatName, std::vector<char>& Bytes) {
    const QString mime = QString::fromStdString(ClipboardMimeType(FormatName));
    const QMimeData* data = pending_ ? pending_.get() : QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(mime)) return false;
    const QByteArray bytes = data->data(mime);
    Bytes.assign(bytes.constData(), bytes.constData() + bytes.size());
    return true;
}

size_t QtPlatform::ClipboardDataSize(std::string_view FormatName) {
    // FIXME: when another process owns the clipboard, X11 has no size query:
    // this fetches the whole block to learn its size.
    const QString mime = QString::fromStdString(ClipboardMimeType(FormatName));
    const QMimeData* data = pending_ ? pending_.get() : QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(mime)) return 0;
    return static_cast<size_t>(data->data(mime).size());
}

std::optional<std::string> QtPlatform::GetClipboardText() {
    const QMimeData* data = pending_ ? pending_.get() : QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return std::nullopt;
    return data->text().toStdString();
}

void QtPlatform::SetClipboardText(std::string_view Text) {
    if (pending_) {
        pending_->setText(ToQString(Text));
        if (!clipboardOpen_) QGuiApplication::clipboard()->setMimeData(pending_.release());
        return;
    }
    QGuiApplication::clipboard()->setText(ToQString(Text));
}

void QtPlatform::SetClipboardItems(std::vector<TClipboardItem> Items) {
    // One QMimeData with every format: other programs see them together. Offered
    // formats are made when a program first asks for them.
    auto data = std::make_unique<OfferedMimeData>();
    for (TClipboardItem& item : Items) {
        if (item.Mime && item.Produce) {
            data->Offer(QString::fromStdString(item.Format), std::move(item.Produce));
            continue;
        }
        if (item.Produce) {
            // A private format is a block another grid reads whole: made now.
            const std::string made = item.Produce();
            item.Bytes.assign(made.begin(), made.end());
        }
        const std::span<const char> bytes(item.Bytes);
        if (!item.Mime) data->setData(QString::fromStdString(ClipboardMimeType(item.Format)), ToByteArray(bytes));
        else if (item.Format == "text/plain") data->setText(QString::fromUtf8(item.Bytes.data(), static_cast<qsizetype>(item.Bytes.size())));
        else if (item.Format == "text/html") data->setHtml(QString::fromUtf8(item.Bytes.data(), static_cast<qsizetype>(item.Bytes.size())));
        else data->setData(QString::fromStdString(item.Format), ToByteArray(bytes));
    }
    pending_.reset();
    QGuiApplication::clipboard()->setMimeData(data.release());
}

bool QtPlatform::HasClipboardMime(std::string_view MimeType) {
    // The formats only: the data of another program's clipboard would be sent
    // over the window system (and made by that program) just to be looked at.
    const QMimeData* data = pending_ ? pending_.get() : QGuiApplication::clipboard()->mimeData();
    if (!data) return false;
    if (MimeType == "text/plain") return data->hasText();
    return data->hasFormat(QString::fromStdString(std::string(MimeType)));
}

bool QtPlatform::HasClipboardData(std::string_view FormatName) {
    const QMimeData* data = pending_ ? pending_.get() : QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(QString::fromStdString(ClipboardMimeType(FormatName)));
}

bool QtPlatform::ReadClipboardMime(std::string_view MimeType, const std::function<void(std::string_view)>& Read) {
    const QMimeData* data = pending_ ? pending_.get() : QGuiApplication::clipboard()->mimeData();
    if (!data) return false;
    QByteArray bytes;
    if (MimeType == "text/plain") {
        if (!data->hasText()) return false;
        bytes = data->text().toUtf8();
    } else {
        const QString mime = QString::fromStdString(std::string(MimeType));
        if (!data->hasFormat(mime)) return false;
        bytes = data->data(mime);  // shared with the clipboard's own copy
    }
    Read(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    return true;
}

bool QtPlatform::GetClipboardMime(std::string_view MimeType, std::vector<char>& Bytes) {
    const QMimeData* data = pending_ ? pending_.get() : QGuiApplication::clipboard()->mimeData();
    if (!data) return false;
    if (MimeType == "text/plain") {
        // Qt decodes the text the owner offers (UTF-8 strings, Latin-1 STRING, ...).
        if (!data->hasText()) return false;
        const QByteArray utf8 = data->text().toUtf8();
        Bytes.assign(utf8.constData(), utf8.constData() + utf8.size());
        return true;
    }
    const QString mime = QString::fromStdString(std::string(MimeType));
    if (!data->hasFormat(mime)) return false;
    // The raw bytes: an HTML document declares its own encoding (or carries a BOM).
    const QByteArray bytes = data->data(mime);
    Bytes.assign(bytes.constData(), bytes.constData() + bytes.size());
    return true;
}

// ---------------------------------------------------------------- menus

void QtPlatform::Popup(TPopupMenu& Menu, int32_t X, int32_t Y) {
    QMenu menu;
    std::map<QAction*, TMenuItem*> actions;
    BuildMenu(menu, Menu.Items, actions);
    if (menu.isEmpty()) return;
    QAction* chosen = menu.exec(QPoint(X, Y));
    // The item runs after the menu has closed, as a menu command does.
    auto it = actions.find(chosen);
    if (it != actions.end()) it->second->Click();
}

// ---------------------------------------------------------------- screen

int32_t QtPlatform::ScreenPixelsPerInchX() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? qRound(s->logicalDotsPerInchX()) : 96;
}

int32_t QtPlatform::ScreenPixelsPerInchY() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? qRound(s->logicalDotsPerInchY()) : 96;
}

std::vector<std::string> QtPlatform::FontNames() {
    // Each family once: a name that only stands for another installed family (the
    // system's "Sans Serif", or the face that stands in for 宋体) is not a family of
    // its own. The Chinese names the grid's fonts carry come first: 宋体 is listed
    // and the face behind it (and its other names, SimSun, 新宋体) is not.
    const QStringList families = QFontDatabase::families();
    auto resolved = [](const QString& Name) { return QFontInfo(QFont(Name)).family(); };
    std::vector<std::string> names;
    QSet<QString> shown;  // the families behind the names listed
    for (const auto& s : Substitutions) {
        const QString name = QString::fromUtf8(s.Name);
        const QString family = resolved(name);
        if (!family.isEmpty() && !shown.contains(family)) {
            shown.insert(family);
            names.emplace_back(s.Name);
        }
    }
    for (const QString& family : families) {
        if (shown.contains(family)) continue;
        const QString real = resolved(family);
        // An alias of another installed family: that family is listed by its own name.
        if (real != family && families.contains(real)) continue;
        shown.insert(family);
        names.push_back(family.toStdString());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void QtPlatform::RegisterCursor(int Id, const TCursorImage&) { cursors_.erase(Id); }

QCursor QtPlatform::CursorFor(int Cursor) {
    if (Cursor <= 0) return QCursor(StockCursor(Cursor));
    auto it = cursors_.find(Cursor);
    if (it == cursors_.end()) {
        std::shared_ptr<const TCursorImage> image = Screen().Cursor(Cursor);
        if (!image || image->Width <= 0 || image->Height <= 0 ||
            image->Pixels.size() < static_cast<size_t>(image->Width) * static_cast<size_t>(image->Height))
            return QCursor(Qt::ArrowCursor);
        QImage pixels(image->Width, image->Height, QImage::Format_ARGB32);
        for (int y = 0; y < image->Height; ++y)
            for (int x = 0; x < image->Width; ++x)
                pixels.setPixel(x, y, image->Pixels[static_cast<size_t>(y) * image->Width + x]);
        auto made = std::make_unique<QCursor>(QPixmap::fromImage(pixels), image->HotX, image->HotY);
        it = cursors_.emplace(Cursor, std::move(made)).first;
    }
    return *it->second;
}

// ---------------------------------------------------------------- printer

std::optional<TPrinterInfo> QtPlatform::DefaultPrinter() {
    // Asking the print system is slow; the default printer is looked up once,
    // as the class library's printer object does.
    if (!printer_) {
        printer_.emplace();
        QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (!info.isNull()) {
            QPrinter printer(info, QPrinter::HighResolution);
            TPrinterInfo result;
            result.PixelsPerInchX = result.PixelsPerInchY = printer.resolution();
            const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
            result.PageWidth = page.width();
            result.PageHeight = page.height();
            *printer_ = result;
        }
    }
    return *printer_;
}

}  // namespace tavo::qt
