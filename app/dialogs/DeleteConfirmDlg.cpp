/*
 * Asks how a deletion should go. OnInitDialog puts the system warning icon in the picture control.
 * DoDataExchange ties the radio group that starts at IDC_DELETE_LOCAL to m_nChoice: the first
 * button gives 0, the next 1, and -1 leaves none checked.
 */
#include "app/dialogs/DeleteConfirmDlg.h"

#include "platform/controls/Static.h"
#include "platform/mfc/DataExchange.h"
#include "platform/win/ResourceImage.h"
#include "res/resource.h"

IMPLEMENT_DYNAMIC(CDeleteConfirmDlg, CDialog)

BEGIN_MESSAGE_MAP(CDeleteConfirmDlg, CDialog)
END_MESSAGE_MAP()

CDeleteConfirmDlg::CDeleteConfirmDlg(CWnd* pParent) : CDialog(IDD_DELETE_CONFIRM, pParent) {}

BOOL CDeleteConfirmDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    // A warning before a deletion shows the desktop's warning sign.
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_DELETE_ICON), STM_SETICON,
                  reinterpret_cast<WPARAM>(::LoadIcon(nullptr, IDI_WARNING)), 0);
    return result;
}

void CDeleteConfirmDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_DELETE_LOCAL, m_nChoice);
}
