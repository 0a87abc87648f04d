/*
 * Builds the popup texts that report a class's new messages and replies, photos and comments, or
 * notes. Each text is empty when its counts are all 0 or below, and HTML tags are stripped from
 * the whole text, class name included.
 */
#include "app/NewInfoText.h"

#include "core/services/HtmlTags.h"

namespace tavrin::app {

namespace {

// "[class]有" followed by the two counts that are above 0.
CString CountsText(const CString& className, int first, const char* firstFormat, int second,
                   const char* secondFormat)
{
    // Both counts 0 or below gives an empty text and no popup. With 3 and 0, the text is the class
    // part and the first count alone, with no comma.
    if (first <= 0 && second <= 0)
        return CString();
    CString text;
    text.Format("[%s]有", className.GetString());
    CString part;
    if (first > 0) {
        part.Format(firstFormat, first);
        text += part;
    }
    if (second > 0) {
        if (first > 0)
            text += ",";
        part.Format(secondFormat, second);
        text += part;
    }
    StripHtmlTags(text);
    return text;
}

} // namespace

CString MessagePopupText(const CString& className, int newMessages, int newReplies)
{
    return CountsText(className, newMessages, "%d条新留言", newReplies, "%d条新回复");
}

CString PicturePopupText(const CString& className, int newPictures, int newComments)
{
    return CountsText(className, newPictures, "%d张新照片", newComments, "%d条新评论");
}

CString NotePopupText(const CString& className, int newNotes, const CString& featureName)
{
    if (newNotes <= 0)
        return CString();
    CString text;
    text.Format("[%s]有%d条新%s", className.GetString(), newNotes, featureName.GetString());
    StripHtmlTags(text);
    return text;
}

} // namespace tavrin::app
