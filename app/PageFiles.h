// The local pages the browser panes show: whether one exists, and the
// program's empty page shown in place of one that does not.
#pragma once

#include "platform/base/String.h"

class CHtmlView;
class CSchoolClass;

namespace tavrin::app {

// A file (not a folder) of that program path; false for an empty path.
bool PageFileExists(const CString& path);
// The program folder's "\styles\common\empty.htm".
CString EmptyPagePath();
// Shows the file in the view, or the empty page when it does not exist;
// keeps the current page when that is missing too.
void NavigateToPage(CHtmlView& view, CString path);
// The class folder, the account's data folder followed by the class id;
// empty without a class or account.
CString ClassFolderPath(CSchoolClass* pClass);
// Writes the page text byte for byte as the file name (e.g. "\thumbnail.html")
// of the class folder, making the folder first; atomically, but not flushed
// to disk, as the page is made again from stored data on every show. The written path, or empty
// when it could not be written: an older file of that name shows another
// item, so the caller shows the empty page instead.
CString WriteClassPage(CSchoolClass* pClass, const char* fileName, const CString& text);

} // namespace tavrin::app
