/*
 * Creates the tooltip collection through COM, turning a failure into a null pointer and a readable
 * reason, and wraps widgets as control objects.
 */
#include "mainwindow/basToolTips.h"

#include "platform/com/create.h"

ComPtr<_ToolTips> CreateToolTips(QString *errorText)
{
    ComPtr<_ToolTips> tips;
    const HRESULT h = CoCreateInstance(hoverly::CLSID_ToolTips, &tips);
    if (FAILED(h)) {
        ComErrorInfo info;
        const bool has = TakeComErrorInfo(&info);
        // The error object's own description is preferred; without one, the result code's text is
        // used.
        if (errorText)
            *errorText = QStringLiteral("ActiveX component can't create object: ")
                         + (has && !info.description.isEmpty() ? info.description : ComResultText(h));
        return {};
    }
    return tips;
}

ComPtr<IDispatch> ControlObject(QWidget *widget) { return ComPtr<IDispatch>::adopt(ControlDispatch(widget)); }
