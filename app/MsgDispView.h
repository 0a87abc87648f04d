// The display pane: shows the local pages the rest of the window writes and
// turns the "tavrin:" links and forms of those pages into the program's
// operations instead of navigations.
#pragma once

#include "app/DocHostHtmlView.h"

class CAccount;
class CMsgListView;
class CSchoolClass;

class CMsgDispView : public CDocHostHtmlView {
    DECLARE_DYNCREATE(CMsgDispView)
public:
    // The in-page links, in the order they are tried.
    enum Link {
        LinkNone = 0,
        LinkUpdateProfile,
        LinkShowContact,
        LinkShowPhoto,
        LinkUploadPhotos,
        LinkVote,
        LinkPreviousPage,
        LinkNextPage,
        LinkThumbnails
    };
    // Which link the URL (GBK) is: only a URL that begins with the link's
    // text counts, so one URL is at most one link. subMatch receives the
    // bracketed name of a contact or photo link.
    static Link MatchLink(const CString& url, CString* subMatch);

    CMsgDispView() = default;
    ~CMsgDispView() override = default;

    // Shows the file, or the program's empty page when it does not exist;
    // keeps the current page when that is missing too. A change made in the
    // background keeps a page the user is filling in: FALSE then.
    BOOL ShowPage(CString path);
    // The upload form of the class: its submit uploads to that class.
    void ShowUploadForm(const CString& path, CSchoolClass* pClass);
    BOOL IsShowingThumbnails() const;
    // The user is filling in the page: the upload form, or a page with a
    // form the user has typed into.
    BOOL IsFillingIn() const;

    // While one lives, the pane's page changes come from the background
    // (an update's events), not from the user.
    class BackgroundChange {
    public:
        explicit BackgroundChange(CMsgDispView* view);
        ~BackgroundChange();
        BackgroundChange(const BackgroundChange&) = delete;
        BackgroundChange& operator=(const BackgroundChange&) = delete;

    private:
        CMsgDispView* m_view;
    };

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnBeforeNavigate2(LPCTSTR lpszURL, DWORD nFlags, LPCTSTR lpszTargetFrameName, CByteArray& baPostedData,
                           LPCTSTR lpszHeaders, BOOL* pbCancel) override;

    void OnCopy();
    void OnSelectAll();
    void OnCut();
    void OnPaste();
    void OnUndo();

protected:
    // The item lists the list links act on; null outside the main frame.
    CMsgListView* GetListView() const;
    // The class the shown upload form uploads to, while its account lists it.
    CSchoolClass* GetUploadClass() const;
    void ForgetUploadForm();
    DECLARE_MESSAGE_MAP()

private:
    int m_nBackground = 0;
    // The upload form's account and class id, while the form is shown: a
    // class-list update may replace the class object meanwhile.
    CAccount* m_pUploadAccount = nullptr;
    CString m_strUploadClassId;
};
