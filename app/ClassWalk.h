// Walks over the classes of an account, or of every account of the tree,
// each account's walk under its classes lock.
#pragma once

#include "app/TavrinView.h"
#include "core/model/Account.h"
#include "core/model/AccountList.h"

namespace tavrin::app {

template <typename F>
void ForEachClass(CAccount* account, F f)
{
    CAccount::ClassesLock lock = account->LockClasses();
    for (int i = 0; i < account->GetClassCount(); ++i) {
        if (CSchoolClass* c = account->GetClassAt(i))
            f(c);
    }
}

template <typename F>
void ForEveryClass(CTavrinView* tree, F f)
{
    if (!tree)
        return;
    CAccountList& accounts = tree->GetAccountList();
    for (int i = 0; i < accounts.GetCount(); ++i) {
        if (CAccount* account = accounts.GetAt(i))
            ForEachClass(account, f);
    }
}

} // namespace tavrin::app
