// CDeleteConfirmDlg: asks how the selected messages, photos or notes are
// deleted: 0 only here, 1 also on the provider's server, -1 when the user
// chose neither.
#pragma once

#include "platform/mfc/Dialog.h"

class CDeleteConfirmDlg : public CDialog {
    DECLARE_DYNAMIC(CDeleteConfirmDlg)
public:
    explicit CDeleteConfirmDlg(CWnd* pParent = nullptr);

    int m_nChoice = -1;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
};
