// The demonstration form.
#pragma once

#include <memory>

class QWidget;

namespace tavo::demo {

// FIXME: the full form comes with the rendering work.
std::unique_ptr<QWidget> CreateForm1();

}  // namespace tavo::demo
