// The helpers of every provider's page templates. Values arrive as script
// strings. Plain fields go into the page as text nodes; only fields that
// the program has cleaned go in as HTML.
function $(id) { return document.getElementById(id); }
function setText(id, value) {
  var e = $(id);
  if (!e) return;
  while (e.firstChild) e.removeChild(e.firstChild);
  var lines = String(value).split(/\r\n|\n/);
  for (var i = 0; i < lines.length; i++) {
    if (i > 0) e.appendChild(document.createElement("br"));
    e.appendChild(document.createTextNode(lines[i]));
  }
}
function setHtml(id, value) {
  var e = $(id);
  if (e) e.innerHTML = String(value);
}
function setValue(id, value) {
  var e = $(id);
  if (e) e.value = String(value);
}
function setContact(id, name) {
  var e = $(id);
  if (!e) return;
  while (e.firstChild) e.removeChild(e.firstChild);
  if (!name) return;
  var link = document.createElement("a");
  link.href = "tavrin:点击查看[" + name + "]的通讯录";
  link.appendChild(document.createTextNode(name));
  e.appendChild(link);
}
function stripTags(value) { return String(value).replace(/<[^>]*>/g, ""); }
function splitJoined(value) { return String(value).split("`|"); }
