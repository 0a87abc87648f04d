// Small text rules of the 5460 message board shared by its update, search,
// pages and posting.
#pragma once

#include "core/model/MessageStore.h"
#include "platform/base/String.h"
#include "providers/common/Highlight.h"

namespace tavrin::p5460 {

// The joined fields of a stored message (core/model/MessageStore.h).
using ::FirstPiece;
using ::kReplySeparator;

// The board's page shapes, read by the update and by the posting when it
// looks for what it posted.
extern const char kListBlockPattern[];  // one message block of a list page
extern const char kListFieldPattern[];  // title, time, content, poster, name, id, reply count
extern const char kMemberPattern[];     // the member id inside a poster's link
extern const char kReplyAreaPattern[];  // the replies of a message's own page
extern const char kReplyBlockPattern[]; // one reply of that area
extern const char kReplyFieldPattern[]; // time, content, member id, name, reply id

} // namespace tavrin::p5460

#include <vector>

namespace tavrin::p5460 {

// The words of a search text (providers/common/Highlight.h).
using tavrin::SplitWords;

} // namespace tavrin::p5460

#include "providers/common/MessagePictures.h"

#include <string_view>

namespace tavrin::p5460 {

// The link a photo notice's picture gets (providers/common/MessagePictures.h).
using tavrin::IsPhotoLinkAddress;
using tavrin::PhotoLink;

// Remote HTML cleaned as the last step before it enters a page: each value of
// a joined field on its own, admitting what our own rewrites add (local
// picture addresses, the photo link, the search highlight) and nothing else.
CString SanitizeForPage(const CString& joined);

} // namespace tavrin::p5460
