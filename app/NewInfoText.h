// The texts of the new-information popups. An empty text: nothing new, no popup.
#pragma once

#include "platform/base/String.h"

namespace tavrin::app {

// "[class]有N条新留言,R条新回复", either part left out when 0.
CString MessagePopupText(const CString& className, int newMessages, int newReplies);
// "[class]有N张新照片,C条新评论", either part left out when 0.
CString PicturePopupText(const CString& className, int newPictures, int newComments);
// "[class]有N条新" and the account's name for its notes.
CString NotePopupText(const CString& className, int newNotes, const CString& featureName);

} // namespace tavrin::app
