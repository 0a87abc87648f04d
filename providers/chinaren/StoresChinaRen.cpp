// The verification stamp of the two stores whose posts carry a code, and the
// key of the message store's picture.
#include "providers/chinaren/AuthCode.h"
#include "providers/chinaren/MessageStoreChinaRen.h"
#include "providers/chinaren/PictureStoreChinaRen.h"

#include <mutex>

CString CMessageStoreChinaRen::GetAuthTime()
{
    return tavrin::chinaren::AuthStamp();
}

CString CPictureStoreChinaRen::GetAuthTime()
{
    return tavrin::chinaren::AuthStamp();
}

CString CMessageStoreChinaRen::GetPictureKey() const
{
    std::lock_guard<std::mutex> lock(m_pictureKeyLock);
    return m_pictureKey;
}

void CMessageStoreChinaRen::SetPictureKey(const CString& key)
{
    std::lock_guard<std::mutex> lock(m_pictureKeyLock);
    m_pictureKey = key;
}
