#include "demo/Unit1.h"

#include <QWidget>

namespace tavo::demo {

std::unique_ptr<QWidget> CreateForm1() {
    auto form = std::make_unique<QWidget>();
    form->setWindowTitle("Form1");
    form->resize(723, 382);
    return form;
}

}  // namespace tavo::demo
