#include "app/dialogs/DeleteConfirmDlg.h"

#include "platform/mfc/DataExchange.h"
#include "res/resource.h"

IMPLEMENT_DYNAMIC(CDeleteConfirmDlg, CDialog)

BEGIN_MESSAGE_MAP(CDeleteConfirmDlg, CDialog)
END_MESSAGE_MAP()

CDeleteConfirmDlg::CDeleteConfirmDlg(CWnd* pParent) : CDialog(IDD_DELETE_CONFIRM, pParent) {}

void CDeleteConfirmDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_DELETE_LOCAL, m_nChoice);
}
