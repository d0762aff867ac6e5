#include "platform/qt/QtPlatform.h"

#include "platform/headless/HeadlessPlatform.h"

namespace tavo::qt {

// FIXME: the real Qt platform comes next; until then the headless one serves.
void UseQtPlatform() {}
QWidget* WidgetOf(tavo::TCustomControl&) { return nullptr; }

}  // namespace tavo::qt
