// Walks over the classes of an account, or of every account of the tree.
#pragma once

#include "app/TavrinView.h"
#include "core/model/Account.h"
#include "core/model/AccountList.h"
#include "core/model/SchoolClass.h"

#include <vector>

namespace tavrin::app {

// The account's classes as they are now. The classes lock is held only while
// they are copied: a start may wait for a pool slot while it serves sent
// messages, whose handlers take other accounts' locks.
inline std::vector<CSchoolClass*> ClassesOf(CAccount* account)
{
    std::vector<CSchoolClass*> classes;
    CAccount::ClassesLock lock = account->LockClasses();
    for (int i = 0; i < account->GetClassCount(); ++i) {
        if (CSchoolClass* c = account->GetClassAt(i))
            classes.push_back(c);
    }
    return classes;
}

// f runs with no lock held, on each class the account still has when its
// turn comes (one a class-list update took out meanwhile is skipped). The
// class is held for its turn: a class-list update that retires it meanwhile
// closes its work but keeps its stores until f returns.
template <typename F>
void ForEachClass(CAccount* account, F f)
{
    for (CSchoolClass* c : ClassesOf(account)) {
        if (!account->HoldClass(c))
            continue;
        struct LetGo {
            CSchoolClass* c;
            ~LetGo() { c->LetGo(); }
        } letGo{c};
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
