#include "app/dialogs/ReadAllDlg.h"

#include "platform/controls/Edit.h"
#include "res/resource.h"

IMPLEMENT_DYNAMIC(CReadAllDlg, CDialog)

BEGIN_MESSAGE_MAP(CReadAllDlg, CDialog)
END_MESSAGE_MAP()

CReadAllDlg::CReadAllDlg(CWnd* pParent) : CDialog(IDD_READ_ALL, pParent) {}

void CReadAllDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_READ_ALL_PAGES, m_nPages);
    DDV_MinMaxInt(pDX, m_nPages, 0, kMaxPages);
}

BOOL CReadAllDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The count is typed over at once.
    if (CWnd* pEdit = GetDlgItem(IDC_READ_ALL_PAGES)) {
        // Selected before the focus moves: the focus activates the dialog.
        pEdit->SendMessage(EM_SETSEL, 0, -1);
        pEdit->SendMessage(EM_SCROLLCARET, 0, 0);
        pEdit->SetFocus();
    }
    return FALSE;
}
