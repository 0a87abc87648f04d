// COptionsDlg: the user's view of the configuration file. Every value comes
// from the configuration when the dialog opens and goes back on OK; Cancel
// writes nothing.
#pragma once

#include "platform/mfc/Dialog.h"

class COptionsDlg : public CDialog {
    DECLARE_DYNAMIC(COptionsDlg)
public:
    // The largest reading interval in minutes whose milliseconds fit the timer.
    static constexpr int kMaxPeriod = 35791;

    explicit COptionsDlg(CWnd* pParent = nullptr);

    int m_nListNumber = 0;
    int m_nReadTimeout = 0;
    int m_nPeriod = 0;
    CString m_strProxyHost;
    CString m_strProxyPassword;
    CString m_strProxyPort;
    CString m_strProxyUserName;
    int m_nViewNumber = 0;
    CString m_strTimeZone;

    // The nine content boxes of timed reading.
    void EnableTimedReadControls(BOOL bEnable);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTimedReadChange();
    // A pair box left checked unchecks the other box of its pair.
    void OnPairClicked(int nID);
    void OnNewestMessages();
    void OnAllMessages();
    void OnNewestPhotoIndex();
    void OnPhotoDetails();
    void OnContactVisits();
    void OnAllContacts();
    void OnNewestNotes();
    void OnAllNotes();
    DECLARE_MESSAGE_MAP()
};

// Tells the user, once per run, that changed settings could not be written.
void ReportUnsavedSettings(HWND owner);
