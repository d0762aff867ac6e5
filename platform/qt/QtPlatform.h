// The Qt 6 implementation of the platform layer.
#pragma once

#include <memory>

#include "platform/Application.h"

class QWidget;

namespace tavo::qt {

// Installs the Qt platform; call once after the QApplication exists.
void UseQtPlatform();
// The widget that is Control's window (null when Control runs on another platform).
QWidget* WidgetOf(tavo::TCustomControl& Control);

}  // namespace tavo::qt
