// The photo viewer: the photos of a class one at a time, large, or as pages
// of thumbnails, in a resizable window of its own. F8 and F9 and the links
// of its pages step through them, and every step also selects the photo in
// the main window's photo list, so list, display pane and viewer stay on the
// same photo. F7, the close box and minimising only hide it.
#pragma once

#include "app/HtmlCtrl.h"
#include "toolkit/controls/resize/XTResizeDialog.h"

class CMainFrame;
class CMsgListView;
class CSchoolClass;

class CPictureViewerDlg : public CXTResizeDialog {
public:
    explicit CPictureViewerDlg(CWnd* pParent = nullptr);
    ~CPictureViewerDlg() override;

    // The class whose photos are shown (the tree's class selection).
    void SetSchoolClass(CSchoolClass* pClass);
    CSchoolClass* GetSchoolClass() const { return m_pClass; }
    BOOL IsShowingThumbnails() const { return m_bThumbnails; }
    int GetThumbnailPageSize() const { return m_nThumbnailPageSize; }

    // Writes the photo's page as "picture_viewer.htm" of the class folder,
    // shows it and makes the photo the store's current one. The row is not
    // used.
    void ShowPicture(CString custoId, int row);
    // The thumbnail page that holds the current photo; nothing while one is
    // shown already.
    void ShowThumbnails();
    // The file, or the program's empty page when it does not exist.
    void ShowPage(CString path);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    // Enter and Esc leave the viewer open.
    void OnOK() override {}
    void OnCancel() override {}

    // wParam: the URL (LPCTSTR); lParam: the BOOL* cancel flag.
    LRESULT OnLinkClicked(WPARAM wParam, LPARAM lParam);
    void OnClose();
    void OnSize(UINT nType, int cx, int cy);

    CHtmlCtrl m_wndPage;

protected:
    // The class while it is still in a listed account. A class that is gone
    // (deleted, its account deleted, its class list rebuilt) is forgotten and
    // the viewer hides: the pointer may name freed memory.
    CSchoolClass* CheckedClass();
    // Next (+1) or previous (-1) photo; FALSE when there was none to step to.
    BOOL StepPicture(int direction);
    // Next or previous thumbnail page; FALSE with no more photos than a page.
    BOOL StepThumbnailPage(int direction);
    // The photo list selects the row when it lists the viewer's class.
    void SelectInList(int row);
    void ShowPhotoById(const CString& id);
    void ShowContact(const CString& realName);
    CMainFrame* GetMainFrame() const;
    CMsgListView* GetListView() const;

    CSchoolClass* m_pClass = nullptr;
    BOOL m_bThumbnails = FALSE;
    int m_nThumbnailPageSize = 1;

    DECLARE_MESSAGE_MAP()
};
