// The base of every item on a command bar: identity, texts, states, its
// place on the bar, and how a chosen item becomes a command.
#pragma once

#include "platform/base/Map.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Dc.h"
#include "toolkit/commandbars/bars/XTPCommandBarsDefines.h"

class CXTPCommandBar;
class CXTPCommandBars;
class CXTPControls;
class CXTPImageManagerIcon;
class CXTPPaintManager;
class CXTPPropExchange;

// Document templates a control is shown for (or hidden for).
typedef CMap<UINT, UINT, BOOL, BOOL> CXTPControlTemplateMap;

// The base item of a bar. It is created through DECLARE_SERIAL, kept by reference counting from
// CCmdTarget, and its state lives in public fields that the accessors below read directly.
class CXTPControl : public CCmdTarget {
    DECLARE_SERIAL(CXTPControl)
public:
    CXTPControl();
    ~CXTPControl() override;

    // Overridable behaviour, in the order the derived controls share.
    virtual CString GetTooltip(LPPOINT pPoint = nullptr, LPRECT lpRectTip = nullptr, int* nHit = nullptr) const;
    // Implementation not shown; the combo overrides SetEnabled and SetHideFlags to pass the state
    // on to its edit box.
    virtual void SetBeginGroup(BOOL bBeginGroup);
    virtual void SetEnabled(BOOL bEnabled);
    // Returned as int, not BOOL, like the checked and pressed states.
    virtual int GetSelected() const { return m_bSelected; }
    virtual void SetRect(CRect rcControl) { m_rcControl = rcControl; }
    virtual BOOL Compare(CXTPControl* pOther);
    // The base control has no bar of its own.
    virtual CXTPCommandBar* GetCommandBar() { return nullptr; }
    virtual BOOL IsLabel() const { return FALSE; }
    virtual void SetHideFlags(DWORD dwFlags) { m_dwHideFlags = dwFlags; }
    virtual void OnExecute();
    virtual CSize GetSize(CDC* pDC);
    virtual void Draw(CDC* pDC);
    // A no-op here; the combo uses it to hide itself on vertical bars.
    virtual void OnCalcDynamicSize(DWORD dwMode) { (void)dwMode; }
    virtual CXTPImageManagerIcon* GetImage(int nWidth = 16) const;
    virtual void DoPropExchange(CXTPPropExchange* pPX);
    // FALSE leaves the key alone; the combo returns other values for its edit box and for F4.
    virtual BOOL OnHookKeyDown(UINT nChar, LPARAM lParam)
    {
        (void)nChar;
        (void)lParam;
        return FALSE;
    }
    virtual void SetParent(CXTPCommandBar* pParent) { m_pParent = pParent; }
    virtual void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE);
    // The base control cannot show a popup and refuses.
    virtual BOOL OnSetPopup(BOOL bPopup)
    {
        (void)bPopup;
        return FALSE;
    }
    // A no-op here; clickable controls override it.
    virtual void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0))
    {
        (void)bKeyboard;
        (void)pt;
    }
    virtual void OnLButtonUp(CPoint point) { (void)point; }
    virtual void OnRButtonUp(CPoint point) { (void)point; }
    virtual BOOL OnLButtonDblClk(CPoint point);
    virtual void OnMouseMove(CPoint point) { (void)point; }
    virtual void OnMouseHover();
    virtual BOOL OnSetSelected(int bSelected);
    virtual void OnCustomizeMouseDown(CPoint point);
    virtual BOOL OnCustomizeResize(CPoint point);
    virtual void OnCustomizeDragOver(CXTPControl* pDataObject, CPoint point);
    // Any bar accepts the drag by default.
    virtual BOOL IsCustomizeDragOverAvail(CXTPCommandBar* pCommandBar, CPoint point)
    {
        (void)pCommandBar;
        (void)point;
        return TRUE;
    }
    // Resizing while customizing is off by default; the combo allows it with a minimum width of
    // label plus thumb plus 5.
    virtual BOOL IsCustomizeResizeAllow() const { return FALSE; }
    virtual int GetCustomizeMinWidth() const { return 0; }
    // Ignored here; controls with a width override it.
    virtual void SetWidth(int nWidth) { (void)nWidth; }
    // A new control of this one's class with Copy of this one; the caller
    // holds its one reference.
    virtual CXTPControl* Clone(BOOL bRecursive = FALSE);

    // Identity and texts
    void SetID(int nID);
    int GetID() const { return m_nId; }
    void SetPrompt(LPCTSTR lpszPrompt);
    void SetCaption(LPCTSTR lpszCaption);
    // A non-empty custom caption wins: custom "Save All" over "Save" shows "Save All"; an empty
    // custom caption shows "Save".
    CString GetCaption() const { return m_strCustomCaption.IsEmpty() ? m_strCaption : m_strCustomCaption; }
    void SetCustomCaption(LPCTSTR lpszCaption) { m_strCustomCaption = lpszCaption; }
    CString GetShortcutText() const { return m_strShortcutText; }
    void SetShortcutText(LPCTSTR lpszText) { m_strShortcutText = lpszText; }
    CString GetAutoShortcutText() const { return m_strShortcutTextAuto; }
    void SetTooltip(LPCTSTR lpszTooltip) { m_strTooltipText = lpszTooltip; }
    CString GetDescription() const { return m_strDescriptionText; }
    void SetDescription(LPCTSTR lpszDescription) { m_strDescriptionText = lpszDescription; }
    CString GetParameter() const { return m_strParameter; }
    void SetParameter(LPCTSTR lpszParameter) { m_strParameter = lpszParameter; }
    CString GetCategory() const { return m_strCategory; }
    void SetCategory(LPCTSTR lpszCategory) { m_strCategory = lpszCategory; }
    DWORD_PTR GetTag() const { return m_nTag; }
    void SetTag(DWORD_PTR nTag) { m_nTag = nTag; }
    // A nonzero custom id wins, negatives included; otherwise a positive icon id; otherwise the
    // command id. With custom 0, icon 0 and id 120 the icon is 120; with custom -5 it is -5.
    int GetIconId() const { return m_nCustomIconId != 0 ? m_nCustomIconId : (m_nIconId > 0 ? m_nIconId : m_nId); }
    void SetIconId(int nId) { m_nIconId = nId; }
    void SetCustomIconId(int nId) { m_nCustomIconId = nId; }
    int GetType() const { return m_controlType; }
    void SetType(int nType) { m_controlType = nType; }
    // A nonzero custom style overrides the plain one; setting the custom style to 0 restores it.
    int GetStyle() const { return m_buttonCustomStyle != 0 ? m_buttonCustomStyle : m_buttonStyle; }
    void SetStyle(int nStyle) { m_buttonStyle = nStyle; }
    void SetCustomStyle(int nStyle) { m_buttonCustomStyle = nStyle; }

    // Flags and states
    void SetFlags(DWORD dwFlags) { m_dwFlags = dwFlags; }
    DWORD GetFlags() const { return m_dwFlags; }
    DWORD GetHideFlags() const { return m_dwHideFlags; }
    BOOL SetHideFlag(DWORD dwFlag, BOOL bSet);
    // Any set hide bit hides the control; only 0 shows it.
    BOOL IsVisible() const { return m_dwHideFlags == 0; }
    void SetRarelyUsed(BOOL bRarelyUsed);
    BOOL IsRarelyUsed() const { return m_bRarelyUsed; }
    void SetDefaultItem(BOOL bDefault);
    BOOL GetDefaultItem() const { return m_bDefaultItem; }
    void SetChecked(int nChecked);
    int GetChecked() const { return m_bChecked; }
    BOOL GetEnabled() const { return m_bEnabled; }
    int GetPressed() const { return m_bPressed; }
    // Stores the state only; nothing is redrawn here.
    void SetPressed(int nPressed) { m_bPressed = nPressed; }
    BOOL GetBeginGroup() const { return m_bBeginGroup; }
    BOOL GetWrap() const { return m_bWrap; }
    void SetWrap(BOOL bWrap) { m_bWrap = bWrap; }
    BOOL IsTemporary() const { return m_bTemporary; }
    void SetTemporary(BOOL bTemporary) { m_bTemporary = bTemporary; }
    // A control kept with the one after it: when that one does not fit a
    // row that hides what does not fit, both go to the chevron's popup.
    void SetKeepWithNext(BOOL bKeep) { m_bKeepWithNext = bKeep; }
    BOOL GetKeepWithNext() const { return m_bKeepWithNext; }
    BOOL GetCloseSubMenuOnClick() const { return m_bCloseSubMenuOnClick; }
    void SetCloseSubMenuOnClick(BOOL bClose) { m_bCloseSubMenuOnClick = bClose; }
    CRect GetRect() const { return m_rcControl; }
    CRect GetRowRect() const { return m_rcRow; }
    void SetRowRect(CRect rcRow) { m_rcRow = rcRow; }
    CXTPCommandBar* GetParent() const { return m_pParent; }
    CXTPControls* GetControls() const { return m_pControls; }
    // Kept by the collection through SetIndex and SetControls.
    int GetIndex() const { return m_nIndex; }
    CXTPControlTemplateMap& GetAssignedTemplates() { return m_mapDocTemplatesAssigned; }
    CXTPControlTemplateMap& GetExcludedTemplates() { return m_mapDocTemplatesExcluded; }

    CXTPPaintManager* GetPaintManager() const;
    CXTPCommandBars* GetCommandBars() const;
    BOOL IsCustomizeMode() const;
    BOOL IsCursorOver() const;
    void DelayLayoutParent();
    void RedrawParent();
    void InvalidateParent();
    // Presses the control until the button is released; runs it when the
    // release falls inside the rectangle (the control's own when empty).
    void ClickToolBarButton(CRect rcActiveRect = CRect(0, 0, 0, 0));

    // The collection keeps these.
    void SetIndex(int nIndex) { m_nIndex = nIndex; }
    void SetControls(CXTPControls* pControls) { m_pControls = pControls; }

public:
    // Public state read by the accessors above; the setters here store values without redrawing.
    int m_nJoinedColumn = 0;
    DWORD_PTR m_nTag = 0;
    int m_nIndex = 0;
    int m_nId = 0;
    int m_nIconId = 0;
    int m_nCustomIconId = 0;
    BOOL m_bWrap = FALSE;
    BOOL m_bBeginGroup = FALSE;
    BOOL m_bKeepWithNext = FALSE;
    BOOL m_bEnabled = TRUE;
    // int rather than BOOL, so SetCheck values other than 0 and 1 can be held.
    int m_bChecked = 0;
    int m_bSelected = 0;
    int m_bPressed = 0;
    BOOL m_bTemporary = FALSE;
    CRect m_rcRow;
    CRect m_rcControl;
    // 0 means visible; see IsVisible.
    DWORD m_dwHideFlags = 0;
    DWORD m_dwFlags = 0;
    CString m_strCaption;
    // When empty, GetCaption falls back to m_strCaption.
    CString m_strCustomCaption;
    CString m_strShortcutText;
    // Read by GetAutoShortcutText; no setter is declared in this class.
    CString m_strShortcutTextAuto;
    CString m_strTooltipText;
    CString m_strDescriptionText;
    CString m_strParameter;
    CXTPControls* m_pControls = nullptr;
    int m_controlType = 0;
    CXTPCommandBar* m_pParent = nullptr;
    BOOL m_bRarelyUsed = FALSE;
    CString m_strCategory;
    BOOL m_bDefaultItem = FALSE;
    CXTPControlTemplateMap m_mapDocTemplatesAssigned;
    CXTPControlTemplateMap m_mapDocTemplatesExcluded;
    int m_buttonStyle = 0;
    int m_buttonCustomStyle = 0;
    // Starts TRUE; the other state starts off or zero.
    BOOL m_bCloseSubMenuOnClick = TRUE;
};

// The update object of a bar acting on one of its controls.
class CXTPControlCmdUI : public CCmdUI {
public:
    // The bar whose control this update object acts on.
    CXTPCommandBar* m_pBar = nullptr;
    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;
    // A radio mark is shown as checked 1 or unchecked 0.
    void SetRadio(BOOL bOn = TRUE) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCTSTR lpszText) override;

private:
    CXTPControl* Control() const;
};
