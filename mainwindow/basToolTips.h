// The main window's way to the tooltip library: creating its ToolTips collection by class
// identifier, and handing it controls.
//
//   QString why;
//   ComPtr<_ToolTips> tips = CreateToolTips(&why);
//   if (!tips) raiseError(kCantCreateObject, why);   // the load's trap reports it
//   CheckHR(tips->put_FormhWnd(HandleOfWidget(this)));
//   ComPtr<IDispatch> list = ControlObject(lstItemViewer);
//   IDispatch *c = list.get(); _ToolTip *tip = nullptr;
//   BSTR empty = ToBSTR(QString());
//   CheckHR(tips->Add(&c, empty, nullptr, &tip));   // then SysFreeString(empty), tip->Release()
//
// Failed calls return automation errors (0x800A0000 + number); CheckHR raises them as the
// program's errors with the library's description.
#pragma once
#include "platform/com/errorinfo.h"
#include "platform/com/hostcontrol.h"
#include "platform/handles.h"
#include "tooltips/Hoverly.h"

#include <QString>

class QWidget;

// "ActiveX component can't create object": what a failed creation raises.
constexpr long kCantCreateObject = 429;

// A new ToolTips object of the library registered for its class identifier, or null with the
// reason in *errorText (class not registered, library missing or not loadable, ...).
ComPtr<_ToolTips> CreateToolTips(QString *errorText = nullptr);

// A widget as the control object the library's Add and Item take (Name = the widget's object
// name, hWnd = its window handle).
ComPtr<IDispatch> ControlObject(QWidget *widget);
