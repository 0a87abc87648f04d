// CReadAllDlg: the largest number of message pages to read when all
// messages of a class are ordered; 0 means every page.
#pragma once

#include "platform/mfc/Dialog.h"

class CReadAllDlg : public CDialog {
    DECLARE_DYNAMIC(CReadAllDlg)
public:
    // The most pages a read takes; also what 0 stands for.
    static constexpr int kMaxPages = 841219;

    explicit CReadAllDlg(CWnd* pParent = nullptr);

    int m_nPages = 0;

    // The pages to read for the count the user gave.
    static int PagesToRead(int nPages) { return nPages == 0 ? kMaxPages : nPages; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()
};
