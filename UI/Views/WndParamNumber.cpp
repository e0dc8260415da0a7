// The number controls: a value edit, the alternate bounds' edits when they are on, and a slider
// over the hard bounds. Typed text is read when the field is left; the arrow keys step the
// value; the slider tells the tool while it is dragged and commits when it is let go.
#include <algorithm>
#include <cstdint>

#include "UI/Views/ToolInputHost.h"
#include "UI/Views/WndParamControls.h"
#include "UI/Views/calc/ParamBounds.h"
#include "UI/Views/calc/ParamLayout.h"
#include "UI/Views/calc/ParamNumberText.h"
#include "UI/WindowLib/calc/wlNumberText.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglApplication.h"

namespace {

// The slider's child id; WM_COMMAND tells the slider apart by its window handle, so this id only
// has to differ from kParamEditId.
const int kSliderId = 101;

// Room for any double in fixed form.
const int kTextCapacity = 512;

}  // namespace

// The stored value is an int32 or a double, chosen by isInt; an int widens to double exactly, so
// callers can compare and format both kinds the same way.
double WndParamNumber::Value() const
{
    return isInt ? *static_cast<const int32_t*>(param->value) : *static_cast<const double*>(param->value);
}

// Doubles are stored as given; for ints the conversion also truncates toward zero, so 2.7 stores 2
// and -2.7 stores -2, while 3e9 stores INT32_MAX.
void WndParamNumber::SetValue(double v)
{
    // A slider dragged far past an int's range holds at its end.
    if (isInt)
        *static_cast<int32_t*>(param->value) = v > INT32_MIN ? int32_t(std::min(v, double(INT32_MAX))) : INT32_MIN;
    else
        *static_cast<double*>(param->value) = v;
}

void WndParamNumber::ShowNumber(HWND edit, double v, int precision)
{
    char16_t text[kTextCapacity];
    // Ints ignore precision and print the truncated int; only doubles go through the parameter's
    // number format.
    if (isInt)
        wlFormatInt(text, kTextCapacity, int(v), nullptr);
    else
        FormatParamNumber(text, kTextCapacity, v, precision);
    SetWindowTextW(edit, reinterpret_cast<const WCHAR*>(text));
}

// A read-only parameter gets only a centred, read-only value edit and returns before the slider is
// created, so slider.window stays null; Layout and SetSliderRange test it for that reason.
void WndParamNumber::CreateChildren()
{
    bool readOnly = ParamReadOnly(*param);
    DWORD valueStyle = readOnly ? ES_CENTER | ES_READONLY : ES_RIGHT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    DWORD valueExStyle = (readOnly ? WS_EX_STATICEDGE : 0) | (isInt ? WS_EX_NOPARENTNOTIFY : 0);
    valueEdit = AddChild(L"edit", L"", valueStyle, valueExStyle, kParamEditId);
    SubclassNumEdit(valueEdit);
    if (readOnly)
        return;
    DWORD boundStyle = ES_RIGHT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    // Each alternate bound gets an edit only while it is switched on; an off bound is skipped and
    // its pointer stays null. Both bound edits share kParamEditId, so they are told apart by
    // handle.
    for (HWND* edit : {param->altLowerOn ? &lowerEdit : nullptr, param->altUpperOn ? &upperEdit : nullptr}) {
        if (!edit)
            continue;
        *edit = AddChild(L"edit", L"", boundStyle, 0, kParamEditId);
        // An int's bounds are plain text fields: only its value field is held to numbers.
        isInt ? SubclassEdit(*edit) : SubclassNumEdit(*edit);
    }
    // Created with an empty rectangle; Layout places it when WM_SIZE arrives.
    slider.Create(window, nullptr, 0, 0, 0, 0, reinterpret_cast<HMENU>(INT_PTR(kSliderId)), GetInstance());
}

void WndParamNumber::Layout(int width)
{
    ParamNumberLayout l = LayoutParamNumber(width, height, isInt, ParamReadOnly(*param), lowerEdit != nullptr,
                                            upperEdit != nullptr);
    wlSetWindowRect(valueEdit, l.value);
    if (lowerEdit)
        wlSetWindowRect(lowerEdit, l.lower);
    if (upperEdit)
        wlSetWindowRect(upperEdit, l.upper);
    if (slider.window)
        wlSetWindowRect(slider.window, l.slider);
}

void WndParamNumber::SetSliderRange()
{
    if (!slider.window)
        return;
    // The current range is read first so that any slider settings not assigned below keep their
    // values.
    wlSliderRange range;
    slider.GetRange(&range);
    range.min = isInt ? param->lowerInt : param->lower;
    range.max = isInt ? param->upperInt : param->upper;
    range.value = Value();
    range.step = isInt ? 1.0 : param->smallStep;
    range.clampMin = param->lowerOn;
    range.clampMax = param->upperOn;
    slider.SetRange(&range);
}

void WndParamNumber::Refresh(int)
{
    // lastShown is the value the typed or stepped text is read against, so it must match what the
    // edit shows.
    lastShown = Value();
    ShowNumber(valueEdit, lastShown, param->precision);
    if (lowerEdit)
        ShowNumber(lowerEdit, isInt ? param->altLowerInt : param->altLower, param->precision);
    if (upperEdit)
        ShowNumber(upperEdit, isInt ? param->altUpperInt : param->altUpper, param->precision);
    SetSliderRange();
}

void WndParamNumber::WriteValueMacro()
{
    WriteMacro(isInt ? PARAM_MACRO_INT : PARAM_MACRO_DOUBLE, int(Value()), nullptr, Value());
}

void WndParamNumber::Commit(bool viewsOnly)
{
    WriteValueMacro();
    NotifyChanged();
    kglApplication* app = kglGetApplication();
    if (viewsOnly)
        app->RedrawViews(0, 0, 1);
    else
        app->DoFullRedraw();
}

// Direction 0 reads typed text; -1 or +1 steps from it. When nothing is committed, Refresh puts
// the stored value back in place of the rejected text.
void WndParamNumber::TakeValue(HWND edit, int direction)
{
    std::u16string text = FieldText(edit);
    ParamTypedValue typed;
    if (isInt)
        typed = direction ? StepParamInt(*param, text.c_str(), direction, int(lastShown))
                          : TypeParamInt(*param, text.c_str(), int(lastShown));
    else
        typed = direction ? StepParamDouble(*param, text.c_str(), direction, lastShown)
                          : TypeParamDouble(*param, text.c_str(), lastShown);
    if (typed.beep)
        kglGetApplication()->Beep(MB_OK);
    if (!typed.committed) {
        Refresh(0);
        return;
    }
    // lastShown is updated before Commit so a later leave of the field compares against the new
    // value.
    lastShown = Value();
    ShowNumber(valueEdit, lastShown, param->precision);
    SetSliderRange();
    // A typed double only redraws the views; a stepped one and every int redraw in full.
    Commit(!isInt && !direction);
    // Doubles are shown once more through Refresh, which rewrites the value, both bound edits and
    // the slider range.
    if (!isInt)
        Refresh(0);
}

void WndParamNumber::TakeBound(HWND edit, int direction)
{
    std::u16string text = FieldText(edit);
    bool lower = edit == lowerEdit;
    if (isInt) {
        int v;
        // A step past the int range reads as no number.
        if (wlParseInt(text.c_str(), &v) && !(direction > 0 && v == INT32_MAX) && !(direction < 0 && v == INT32_MIN))
            lower ? SetParamAltLowerInt(*param, v + direction) : SetParamAltUpperInt(*param, v + direction);
    } else {
        double v;
        if (wlParseDouble(text.c_str(), &v)) {
            // Bounds of doubles step by the large step: "1.5" with a large step of 0.5 and the
            // down arrow stores 1.0. Text that does not parse leaves the bound unchanged.
            v += direction * param->largeStep;
            lower ? SetParamAltLower(*param, v) : SetParamAltUpper(*param, v);
        }
    }
    Refresh(0);
}

void WndParamNumber::TakeEdit(HWND edit, int direction)
{
    // The edit can be null when it comes from WM_COMMAND; it is tested before the bound
    // comparisons because a bound that is off is also null.
    if (edit == valueEdit)
        TakeValue(edit, direction);
    else if (edit && (edit == lowerEdit || edit == upperEdit))
        TakeBound(edit, direction);
}

// During a drag only the views redraw and MT_MSG_CHANGING goes to the tool; lastShown and the full
// commit wait for the drag to end.
void WndParamNumber::OnSlider(int code)
{
    kglApplication* app = kglGetApplication();
    switch (code) {
    case wlSliderDragBegun:
        if (tool)
            tool->Send(MT_MSG_COPY_MATRIX, paramIndex);
        SetFocus(valueEdit);
        app->RequestFullRedraw();
        break;
    case wlSliderChanged: {
        SetFocus(valueEdit);
        wlSliderRange range;
        slider.GetRange(&range);
        double before = Value();
        SetValue(range.value);
        isInt ? param->ClampInt() : param->ClampDouble();
        // When clamping brings the value back to where it was, nothing is shown, recorded or sent.
        if (Value() == before)
            break;
        ShowNumber(valueEdit, Value(), -1);
        WriteValueMacro();
        if (tool)
            tool->Send(MT_MSG_CHANGING, paramIndex);
        app->RedrawViews(0, 0, 1);
        break;
    }
    case wlSliderDragEnded:
        lastShown = Value();
        Commit(false);
        break;
    }
}

LRESULT WndParamNumber::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        CreateChildren();
        break;
    case WM_SETFONT: {
        // The control's height follows the font's text height; the font goes to the edits only,
        // and the message is answered here without reaching the base procedure.
        height = ParamEditHeight(FontMetrics(reinterpret_cast<HFONT>(wParam)).tmHeight, GetSystemMetrics(SM_CYEDGE));
        for (HWND edit : {valueEdit, lowerEdit, upperEdit})
            if (edit)
                SendMessageW(edit, WM_SETFONT, wParam, lParam);
        return 0;
    }
    case WM_SIZE:
        Layout(LOWORD(lParam));
        return 0;
    case WM_COMMAND: {
        HWND from = reinterpret_cast<HWND>(lParam);
        if (from && from == slider.window) {
            OnSlider(HIWORD(wParam));
            return 0;
        }
        // Typed letters belong to the field while it has the focus, not to the shortcuts.
        if (HIWORD(wParam) == EN_SETFOCUS)
            kglGetApplication()->EnableShortcuts(0);
        else if (HIWORD(wParam) == EN_KILLFOCUS) {
            kglGetApplication()->EnableShortcuts(1);
            TakeEdit(from, 0);
        }
        return 0;
    }
    case WM_PARAM_STEP_DOWN:
    case WM_PARAM_STEP_UP:
        // The edit procedure posts these with the edit's handle in lParam, so TakeEdit knows which
        // field to step.
        TakeEdit(reinterpret_cast<HWND>(lParam), msg == WM_PARAM_STEP_DOWN ? -1 : 1);
        return 0;
    // While the input loop asks the number, the control is the one waiting: finishing the input
    // or a pick ends it.
    case WM_PARAM_BEGIN_INPUT:
        param->inputActive = 1;
        GetToolInputHost().WaitingParam = this;
        if (!isInt)
            kglGetApplication()->RequestFullRedraw();
        return 0;
    case WM_PARAM_INPUT_DONE:
        if (!isInt)
            kglGetApplication()->DoFullRedraw();
        // The wait is cleared only if this control still holds it, so a wait another control has
        // taken over is left in place.
        if (GetToolInputHost().WaitingParam == this)
            GetToolInputHost().WaitingParam = nullptr;
        param->inputActive = 0;
        return 0;
    }
    return WndParam::DefProc(hwnd, msg, wParam, lParam);
}
