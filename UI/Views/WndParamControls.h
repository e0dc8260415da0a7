// The parameter controls the page makes by parameter type: numbers with their slider, texts and
// file names, radio and check buttons, push buttons, lists, colours, points and point lists,
// objects and entities with their lists, and the control of parameters that have none. Each
// answers its own window class name.
#pragma once

#include "UI/Views/WndColorBox.h"
#include "UI/Views/WndParam.h"
#include "UI/WindowLib/wlSlider.h"

#include <commdlg.h>

#include <string>

#include "core/kglVector.h"

#include "scene/history/kglMTParameter.h"

// The value edits of the number and text controls.
inline constexpr int kParamEditId = 100;

// A read-only value only shows; the same bit takes the slider away.
inline bool ParamReadOnly(const kglMTParameter& param)
{
    return (param.flags & MTP_FLAG_NO_SLIDER) != 0;
}

// A point input that always tells the tool when it ends, moved or not.
inline constexpr uint32_t kParamFlagAlwaysChanged = 0x200;
// An object or entity list whose list input does not end while the list is empty.
inline constexpr uint32_t kParamFlagListRequired = 0x4000;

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

// The x, y and z label edits of the point controls: typed coordinates, the shown point and the
// point cached when the input began or was last committed (WndParamPoint.cpp).
class WndParamPointFields : public WndParam {
public:
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Refresh(int mode) override;

    HWND fields[3] = {};
    int editHeight = 0;
    kglVector4 cached{0, 0, 0, 1};

protected:
    // The point the fields show and edit; null when there is none to show.
    virtual kglVector4* CurrentPoint() = 0;
    // Whether typed coordinates may change the point now.
    virtual bool TakesTypedPoint() { return true; }
    // The point list caches what the user saw; the pointer list keeps its cache.
    virtual bool CachesShownPoint() const { return false; }
    virtual void CreateChildren();
    virtual void Measure(HFONT font);
    virtual void Layout(int width) = 0;
    // The tool's answer whether the list item exists.
    bool ItemExists(int item);
    // Caches the point and sets the reference of the views' point input from it; the world's
    // snap candidates follow the scene.
    void BeginPointInput();
    // Single input (the single point, and the point list on its current item).
    void BeginSingleInput();
    void EndSingleInput(WPARAM aborted);
    virtual bool CanBeginSingleInput() { return true; }
    virtual void SingleInputEnded(WPARAM aborted) = 0;

private:
    void TakeCoordinate(HWND label);
    void ShowCoordinates(const kglVector4* point);
};

// One point (WndParamPoint.cpp).
class WndParam_Point : public WndParamPointFields {
public:
    const WCHAR* GetClassName() override { return L"ParamPoint"; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Shows the value and caches it.
    void Refresh(int mode) override;

protected:
    kglVector4* CurrentPoint() override;
    void Layout(int width) override;
    void SingleInputEnded(WPARAM aborted) override;
};

// The fields, the "..." button and the drop-down list of the two point lists
// (WndParamPointList.cpp).
class WndParamPointItems : public WndParamPointFields {
public:
    ~WndParamPointItems() override;
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    HWND dropButton = nullptr;
    HWND dropList = nullptr;  // null while closed
    HFONT font = nullptr;
    int listPrecision = 0;

protected:
    // The current item when it exists for the tool and is in the list, else null.
    kglVector4* CurrentPoint() override;
    virtual uint32_t ItemCount() const = 0;
    virtual kglVector4* Item(uint32_t i) = 0;
    void CreateChildren() override;
    // The fields and the button in the first row.
    void Layout(int width) override;
    void OpenDropList();
    void CloseDropList(WPARAM how);
    void DropSelectionChanged();
    LRESULT TabHandshake(WPARAM direction, LPARAM ch);
};

// A list of points the user grows by picking in the views (WndParamPointList.cpp).
class WndParam_PointMesh : public WndParamPointItems {
public:
    const WCHAR* GetClassName() override { return L"ParamPointMesh"; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    HWND pickBox = nullptr;
    HWND removeButton = nullptr;
    int boxHeight = 0;
    int buttonHeight = 0;

protected:
    uint32_t ItemCount() const override;
    kglVector4* Item(uint32_t i) override;
    bool TakesTypedPoint() override { return !param->inputActive; }
    bool CachesShownPoint() const override { return true; }
    void CreateChildren() override;
    void Measure(HFONT font) override;
    void Layout(int width) override;
    bool CanBeginSingleInput() override;
    void SingleInputEnded(WPARAM aborted) override;

private:
    kglFastMesh<kglVector4>& Points() const;
    void BeginListInput();
    // Ends the list input; the provisional point that followed the mouse goes unless the tool
    // never added one.
    void EndListInput(bool dropProvisional = true);
    void Remove();
};

// A list of pointers to points the tool owns: typed coordinates and the drop-down list only.
class WndParam_PointPtrMesh : public WndParamPointItems {
public:
    const WCHAR* GetClassName() override { return L"ParamPointPtrMesh"; }

protected:
    uint32_t ItemCount() const override;
    kglVector4* Item(uint32_t i) override;
    void SingleInputEnded(WPARAM) override {}
};

// The name of the chosen node, or of the chosen entity with its ids (WndParamObject.cpp).
class WndObjectName : public wlWindow {
public:
    const WCHAR* GetClassName() override { return L"ObjectName"; }
    DWORD GetStyle() override { return 0x56810000; }
    DWORD GetExStyle() override { return 0; }
    void OnPaint(HDC dc, const RECT* rect) override;
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The text the window shows now.
    virtual std::u16string Text() const;

    kglNode* node = nullptr;
    HFONT font = nullptr;
};

class WndEntityName : public WndObjectName {
public:
    const WCHAR* GetClassName() override { return L"EntityName"; }
    std::u16string Text() const override;

    const kglEntityRef* ref = nullptr;
};

// One object or one entity picked in the views (WndParamObject.cpp).
class WndParamPick : public WndParam {
public:
    explicit WndParamPick(bool entity) : entity(entity) {}
    ~WndParamPick() override;
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Refresh(int mode) override;

    const bool entity;
    HFONT font = nullptr;
    WndObjectName objectName;
    WndEntityName entityName;
    int nameHeight = 0;
    int boxHeight = 0;
    HWND pickBox = nullptr;

private:
    WndObjectName& Name() { return entity ? entityName : objectName; }
    kglNode* ChosenNode() const;
    WndParam*& Waiting() const;
    void BeginPick();
    void EndPick();
};

class WndParam_Object : public WndParamPick {
public:
    WndParam_Object() : WndParamPick(false) {}
    const WCHAR* GetClassName() override { return L"ParamObject"; }
};

class WndParam_Entity : public WndParamPick {
public:
    WndParam_Entity() : WndParamPick(true) {}
    const WCHAR* GetClassName() override { return L"ParamEntity"; }
};

// A list of objects or entities picked in the views (WndParamObjectList.cpp).
class WndParamPickList : public WndParam {
public:
    explicit WndParamPickList(bool entity) : entity(entity) {}
    ~WndParamPickList() override;
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Refresh(int mode) override;

    const bool entity;
    HWND list = nullptr;
    HWND removeButton = nullptr;
    HWND pickBox = nullptr;
    HWND clearBox = nullptr;
    int listHeight = 0;
    int buttonHeight = 0;
    int boxHeight = 0;
    bool historyUpdateOff = false;  // the Clear box switched propagation off
    kglNode* currentNode = nullptr;  // objects only: the node of the current item

private:
    uint32_t ItemCount() const;
    kglNode* ItemNode(uint32_t i) const;
    WndParam*& Waiting() const;
    void Layout(int width);
    void BeginListInput();
    void EndListInput();
    void SelectionChanged();
    void RememberCurrentNode();
    // Removes the item at value, by the tool or by the control.
    void RemoveCurrent();
    void Remove();
    void Clear();
};

class WndParam_ObjectMesh : public WndParamPickList {
public:
    WndParam_ObjectMesh() : WndParamPickList(false) {}
    const WCHAR* GetClassName() override { return L"ParamObjectMesh"; }
};

class WndParam_EntityMesh : public WndParamPickList {
public:
    WndParam_EntityMesh() : WndParamPickList(true) {}
    const WCHAR* GetClassName() override { return L"ParamEntityMesh"; }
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
