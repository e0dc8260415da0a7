// The parameter controls' shared window behaviour, and the control of parameters that have none.
#include "UI/Views/WndParam.h"

#include "UI/Views/ToolInputHost.h"
#include "UI/Views/WndPP_Params.h"
#include "UI/Views/WndParamControls.h"

#include "UI/WindowLib/wlPaint.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglApplication.h"
#include "scene/kglTextTable.h"

void WndParam::SetBackgroundColour(const COLORREF* colour)
{
    hasBgColour = colour != nullptr;
    bgColour = colour ? *colour : 0;
}

LRESULT WndParam::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The control has no background of its own: the page's (its colour or its gradient) shows
    // through, so a row never looks cut out of the page.
    if (msg == WM_ERASEBKGND) {
        wlPaintParentBackground(hwnd, reinterpret_cast<HDC>(wParam));
        return 1;
    }
    return wlWindow::DefProc(hwnd, msg, wParam, lParam);
}

void WndParam::NotifyChanged()
{
    if (tool)
        tool->Send(MT_MSG_CHANGED, paramIndex);
    kglApplication* app = kglGetApplication();
    app->MarkParamEdited();
    app->SetModified();
}

void WndParam::WriteMacro(int code, int item, const char16_t* text, double value)
{
    ParamMacroEvent event;
    event.code = code;
    event.toolId = toolId;
    event.index = paramIndex;
    event.value = value;
    event.item = item;
    event.text = text;
    GetToolInputHost().WriteMacro(event);
}

void WndParam::EnableShortcutsOutsideInput()
{
    auto* page = dynamic_cast<WndPP_Params*>(wlWindowFromHandle(GetParent(window)));
    if (!page || !page->IsInInputLoop())
        kglGetApplication()->EnableShortcuts(1);
}

void WndParam::ShowPrompt()
{
    kglGetApplication()->SetConsolePrompt(param->prompt ? param->prompt : param->label, param, uintptr_t(window), 0);
}

void WndParam::ClearPrompt()
{
    kglGetApplication()->SetConsolePrompt(nullptr, nullptr, 0, 0);
}

HWND WndParam::AddChild(const WCHAR* className, const WCHAR* text, DWORD style, DWORD exStyle, int id)
{
    return CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window,
                           reinterpret_cast<HMENU>(INT_PTR(id)), GetInstance(), nullptr);
}

const WCHAR* WndParam::ResourceText(uint32_t id)
{
    const char16_t* text = kglLoadString(id);
    return reinterpret_cast<const WCHAR*>(text ? text : u"");
}

TEXTMETRICW WndParam::FontMetrics(HFONT font)
{
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    if (old)
        SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return metrics;
}

LRESULT WndParam_Unknown::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    kglApplication* app = kglGetApplication();
    switch (msg) {
    case WM_SETFONT:
        // The row keeps its caption and gaps but nothing for the control itself.
        height = -FontMetrics(reinterpret_cast<HFONT>(wParam)).tmHeight;
        return 0;
    case WM_PARAM_BEGIN_INPUT:
        param->inputActive = 1;
        GetToolInputHost().WaitingParam = this;
        app->RequestFullRedraw();
        return 0;
    case WM_PARAM_INPUT_DONE:
        app->DoFullRedraw();
        if (GetToolInputHost().WaitingParam == this)
            GetToolInputHost().WaitingParam = nullptr;
        param->inputActive = 0;
        return 0;
    case WM_DESTROY:
        // An input still waiting on the parameter ends with its control.
        SendMessageW(hwnd, WM_PARAM_END_LIST, 0, 0);
        SendMessageW(hwnd, WM_PARAM_INPUT_DONE, 0, 0);
        break;
    }
    return WndParam::DefProc(hwnd, msg, wParam, lParam);
}

std::u16string WndParam::FieldText(HWND edit)
{
    std::u16string text(size_t(GetWindowTextLengthW(edit)), u'\0');
    // The buffer's own terminator takes the last character the call writes.
    GetWindowTextW(edit, reinterpret_cast<WCHAR*>(text.data()), int(text.size()) + 1);
    return text;
}
