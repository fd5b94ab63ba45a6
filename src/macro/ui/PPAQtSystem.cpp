/*
 * Replaces the headless InputBox with a modal dialog over the active window, whose first value
 * carries the prompt and whose second carries the default text and returns the answer.
 */
#include "macro/ui/PPAQtSystem.h"

#include "myVCL/ui/InputQueryEx.h"
#include "platform/vcl/Prompter.h"

#include <QApplication>

namespace orrelin {

std::string TPPAQtSystem::InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultText)
{
    TfrmInputQueryEx dialog(QApplication::activeWindow());
    dialog.SetCaption(caption);
    dialog.SetValue(0, prompt);
    dialog.SetValue(1, defaultText);
    dialog.AllowEmpty = true;
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return defaultText;
    return dialog.GetValue(1);
}

} // namespace orrelin
