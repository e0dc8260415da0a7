// The parameter controls the page makes by parameter type: numbers with their slider, texts and
// file names, radio and check buttons, push buttons, lists, colours, and the control of
// parameters that have none. Each answers its own window class name.
#pragma once

#include "UI/Views/WndColorBox.h"
#include "UI/Views/WndParam.h"
#include "UI/WindowLib/wlSlider.h"

#include <commdlg.h>

#include "scene/history/kglMTParameter.h"

// The value edits of the number and text controls.
inline constexpr int kParamEditId = 100;

// A read-only value only shows; the same bit takes the slider away.
inline bool ParamReadOnly(const kglMTParameter& param)
{
    return (param.flags & MTP_FLAG_NO_SLIDER) != 0;
}

// A number in a value edit with a slider beside it, and optionally the alternate bounds in edits
// of their own (WndParamNumber.cpp). Doubles and ints differ only in how the text reads.
class WndParamNumber : public WndParam {
public:
    explicit WndParamNumber(bool isInt) : isInt(isInt) {}
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Refresh(int mode) override;

    const bool isInt;
    HWND valueEdit = nullptr;
    HWND lowerEdit = nullptr;  // alternate bounds, null while off
    HWND upperEdit = nullptr;
    wlWndSlider slider;        // no window for a read-only parameter
    double lastShown = 0;

private:
    void CreateChildren();
    void Layout(int width);
    double Value() const;
    void SetValue(double v);
    void ShowNumber(HWND edit, double v, int precision);
    void SetSliderRange();
    // Typed text (direction 0) or an arrow key's step read from the edit.
    void TakeEdit(HWND edit, int direction);
    void TakeValue(HWND edit, int direction);
    void TakeBound(HWND edit, int direction);
    void WriteValueMacro();
    void Commit(bool viewsOnly);
    void OnSlider(int code);
};

class WndParam_Float : public WndParamNumber {
public:
    WndParam_Float() : WndParamNumber(false) {}
    const WCHAR* GetClassName() override { return L"ParamFloat"; }
};

class WndParam_Int : public WndParamNumber {
public:
    WndParam_Int() : WndParamNumber(true) {}
    const WCHAR* GetClassName() override { return L"ParamInt"; }
};

// A one-line text; committed when the field is left (WndParamText.cpp).
class WndParam_String : public WndParam {
public:
    const WCHAR* GetClassName() override { return L"ParamString"; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Refresh(int mode) override;

    HWND edit = nullptr;
    int editHeight = 0;

protected:
    virtual void CreateChildren();
    // The control's height for the font's text height.
    virtual void Measure(int fontHeight);
    virtual void Layout(int width);
    // The macro event a typed text is recorded with.
    virtual int MacroCode() const { return PARAM_MACRO_STRING; }
    void TakeText();
};

// A file name typed, or chosen with the Browse button below the edit.
class WndParam_File : public WndParam_String {
public:
    const WCHAR* GetClassName() override { return L"ParamFile"; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The open-file dialog; tests put their own in.
    static BOOL(WINAPI* openFileDialog)(OPENFILENAMEW* request);

    HWND browseButton = nullptr;
    int buttonHeight = 0;

protected:
    void CreateChildren() override;
    void Measure(int fontHeight) override;
    void Layout(int width) override;
    int MacroCode() const override { return PARAM_MACRO_FILE; }

private:
    void Browse();
};

// One radio button (mutex) or check box (flags) per item, hidden items taking no row
// (WndParamChoice.cpp).
class WndParamItems : public WndParam {
public:
    explicit WndParamItems(bool mutex) : mutex(mutex) {}
    ~WndParamItems() override;
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Refresh(int mode) override;

    const bool mutex;
    HWND* buttons = nullptr;  // one per item
    int rowHeight = 0;
    int indentUnit = 0;

private:
    void CreateChildren();
    void Measure(HFONT font);
    void Layout(int width);
    void Choose(HWND button);
};

class WndParam_Mutex : public WndParamItems {
public:
    WndParam_Mutex() : WndParamItems(true) {}
    const WCHAR* GetClassName() override { return L"ParamMutex"; }
};

class WndParam_Flags : public WndParamItems {
public:
    WndParam_Flags() : WndParamItems(false) {}
    const WCHAR* GetClassName() override { return L"ParamFlags"; }
};

// A push button named as the parameter.
class WndParam_Button : public WndParam {
public:
    const WCHAR* GetClassName() override { return L"ParamButton"; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    HWND button = nullptr;
};

// A list box, or a drop-down list, whose selection is the string list's selection marks.
class WndParam_List : public WndParam {
public:
    const WCHAR* GetClassName() override { return L"ParamList"; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Refresh(int mode) override;
    void EnableSync(int on) override;

    HWND list = nullptr;
    int listHeight = 0;
    int sync = 0;

private:
    bool DropDown() const;
    int CurrentItem() const;
    void TakeSelection();
    void Sync();
};

// A colour swatch and the button that opens the colour dialog (WndParamColor.cpp).
class WndParam_Color : public WndParam {
public:
    const WCHAR* GetClassName() override { return L"ParamColor"; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Refresh(int mode) override;

    // The colour dialog; tests put their own in.
    static BOOL(WINAPI* chooseColorDialog)(CHOOSECOLORW* request);

    WndColorBox box;
    int boxHeight = 0;
    HWND chooseButton = nullptr;
    int buttonHeight = 0;

private:
    void Layout(int width, int height);
    void Choose();
};

// The control of parameters without one: nothing to show, and a negative height so that its row
// keeps only its caption (WndParam.cpp).
class WndParam_Unknown : public WndParam {
public:
    const WCHAR* GetClassName() override { return L"ParamUnknown"; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(HDC dc, const RECT* rect) override {}
};

// The control of a parameter type, as the page makes it.
WndParam* NewParamControl(int type, bool isArray);
