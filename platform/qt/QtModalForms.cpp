// Modal forms on the Qt platform: the views that dialog units register by form
// class name, and QtPlatform::ShowModalForm, which runs the one for a form. The
// platform never sees a dialog's own types.
#include <map>

#include "platform/qt/QtPlatform.h"
#include "platform/runtime/Exceptions.h"

namespace tavo::qt {

namespace {
// Function-local, so that views registered by static initialisers of other units
// find it constructed whatever the order of initialisation.
std::map<std::string, TModalFormView, std::less<>>& Views() {
    static std::map<std::string, TModalFormView, std::less<>> views;
    return views;
}
}  // namespace

void RegisterModalFormView(std::string FormClassName, TModalFormView View) {
    Views()[std::move(FormClassName)] = std::move(View);
}

int QtPlatform::ShowModalForm(TModalForm& Form) {
    const auto it = Views().find(std::string_view(Form.FormClassName()));
    if (it == Views().end())
        throw Exception(std::string("No Qt view is registered for the form ") + Form.FormClassName());
    Form.ModalResult = mrNone;
    it->second(Form);
    if (Form.ModalResult == mrNone) Form.ModalResult = mrCancel;
    return Form.ModalResult;
}

}  // namespace tavo::qt
