#include "providers/common/ClassSwap.h"

#include "core/model/Account.h"
#include "core/model/ClassStore.h"
#include "core/model/ContactStore.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/HtmlTags.h"

#include <algorithm>
#include <memory>

namespace tavrin {

RetiredClasses::~RetiredClasses()
{
    std::vector<CSchoolClass*> classes;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        classes.swap(m_classes);
    }
    for (CSchoolClass* schoolClass : classes)
        delete schoolClass;
}

void RetiredClasses::Retire(const CArray<CSchoolClass*, CSchoolClass*>& classes)
{
    for (INT_PTR i = 0; i < classes.GetSize(); ++i)
        classes[i]->BeginClose();
    for (INT_PTR i = 0; i < classes.GetSize(); ++i) {
        classes[i]->TearDown();
        std::lock_guard<std::mutex> lock(m_lock);
        m_classes.push_back(classes[i]);
    }
}

namespace {

std::vector<CSchoolClass*> CurrentClasses(CAccount& account)
{
    std::vector<CSchoolClass*> current;
    for (int i = 0; i < account.GetClassCount(); ++i)
        current.push_back(account.GetClassAt(i));
    return current;
}

bool Holds(const std::vector<CSchoolClass*>& classes, CSchoolClass* schoolClass)
{
    return std::find(classes.begin(), classes.end(), schoolClass) != classes.end();
}

// The display name the user gave the class: one other than the site's name
// (as it comes, or without its markup). Empty when there is none.
CString UserGivenName(CSchoolClass& schoolClass)
{
    const CString shown = schoolClass.GetCustoName();
    const CString site = schoolClass.GetName();
    CString plain = site;
    StripHtmlTags(plain);
    return shown == site || shown == plain ? CString() : shown;
}

// The stores of a class in one order.
void StoresOf(CSchoolClass& schoolClass, CClassStore* stores[4])
{
    stores[0] = schoolClass.GetMessageStore();
    stores[1] = schoolClass.GetPictureStore();
    stores[2] = schoolClass.GetContactStore();
    stores[3] = schoolClass.GetPrivateStore();
}

// What the user made of a class that only the object holds: its display
// name and the unsent texts of every compose tab, with the item each one
// answers.
struct UserState {
    CString name;
    struct Draft {
        CString subject, content, currentItem;
        int mode = 0;
    } drafts[4];

    void TakeFrom(CSchoolClass& schoolClass)
    {
        name = UserGivenName(schoolClass);
        CClassStore* stores[4];
        StoresOf(schoolClass, stores);
        for (int i = 0; i < 4; ++i) {
            if (!stores[i])
                continue;
            drafts[i].subject = stores[i]->GetComposeSubject();
            drafts[i].content = stores[i]->GetComposeContent();
            drafts[i].currentItem = stores[i]->GetCurrentCustoId();
            drafts[i].mode = stores[i]->GetComposeMode();
        }
    }

    void GiveTo(CSchoolClass& schoolClass) const
    {
        if (!name.IsEmpty())
            schoolClass.SetCustoName(name);
        CClassStore* stores[4];
        StoresOf(schoolClass, stores);
        for (int i = 0; i < 4; ++i) {
            if (!stores[i])
                continue;
            stores[i]->SetComposeSubject(drafts[i].subject);
            stores[i]->SetComposeContent(drafts[i].content);
            stores[i]->SetCurrentCustoId(drafts[i].currentItem);
            stores[i]->SetComposeMode(drafts[i].mode);
        }
    }
};

} // namespace

std::vector<CSchoolClass*> ReplaceClasses(CAccount& account, RetiredClasses& retired,
                                          const std::vector<ListedClass>& listed, bool keepListed)
{
    std::vector<CSchoolClass*> objects(listed.size(), nullptr);
    std::vector<bool> made(listed.size(), false);
    CArray<CSchoolClass*, CSchoolClass*> leaving;
    {
        CAccount::ClassesLock lock = account.LockClasses();
        const std::vector<CSchoolClass*> current = CurrentClasses(account);
        std::vector<bool> used(current.size(), false);
        for (size_t k = 0; keepListed && k < listed.size(); ++k) {
            for (size_t j = 0; j < current.size(); ++j) {
                if (!used[j] && current[j]->GetId() == listed[k].id) {
                    used[j] = true;
                    objects[k] = current[j];
                    break;
                }
            }
        }
        CArray<CSchoolClass*, CSchoolClass*> staying;
        for (size_t j = 0; j < current.size(); ++j)
            (used[j] ? staying : leaving).Add(current[j]);
        // The classes that leave are out of the array before their teardown.
        account.ExchangeClasses(staying);
    }
    // A listed class whose old object leaves: what the user made of it goes
    // to the new one. Taken once the window can no longer pick it.
    std::vector<std::unique_ptr<UserState>> states(listed.size());
    for (size_t k = 0; k < listed.size(); ++k) {
        for (INT_PTR j = 0; !objects[k] && j < leaving.GetSize(); ++j) {
            if (leaving[j]->GetId() == listed[k].id) {
                states[k] = std::make_unique<UserState>();
                states[k]->TakeFrom(*leaving[j]);
                break;
            }
        }
    }
    retired.Retire(leaving);

    for (size_t k = 0; k < listed.size(); ++k) {
        if (objects[k])
            continue;
        CSchoolClass* schoolClass = listed[k].make();
        if (!schoolClass)
            continue;
        schoolClass->CreateStores();
        if (states[k])
            states[k]->GiveTo(*schoolClass);
        objects[k] = schoolClass;
        made[k] = true;
    }

    CAccount::ClassesLock lock = account.LockClasses();
    const std::vector<CSchoolClass*> current = CurrentClasses(account);
    CArray<CSchoolClass*, CSchoolClass*> final;
    std::vector<CSchoolClass*> fresh(listed.size(), nullptr);
    for (size_t k = 0; k < listed.size(); ++k) {
        if (!objects[k])
            continue;
        if (made[k]) {
            fresh[k] = objects[k];
        } else {
            // Deleted by the window meanwhile: it stays deleted.
            if (!Holds(current, objects[k]))
                continue;
            if (listed[k].refresh) {
                // The site's names change, the user's stays.
                const CString given = UserGivenName(*objects[k]);
                listed[k].refresh(objects[k]);
                if (!given.IsEmpty())
                    objects[k]->SetCustoName(given);
            }
        }
        final.Add(objects[k]);
    }
    // A class added meanwhile by someone else is not dropped.
    for (CSchoolClass* schoolClass : current)
        if (!Holds(objects, schoolClass))
            final.Add(schoolClass);
    account.ExchangeClasses(final);
    return fresh;
}

} // namespace tavrin
