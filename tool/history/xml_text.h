// Text inside the SVG that history draws: escaped for XML, and only
// characters that XML allows.
#ifndef NELVAS_TOOL_HISTORY_XML_TEXT_H_
#define NELVAS_TOOL_HISTORY_XML_TEXT_H_

#include <string>
#include <string_view>

// `text` (UTF-8) made safe inside an XML element or attribute: & < > "
// as entities, and every character that an XML 1.0 document may not hold
// (control characters but the tab, the non-characters U+FFFE and U+FFFF,
// surrogates, bytes that are no UTF-8) as U+FFFD. The C1 controls
// U+0080 to U+009F, which XML allows but discourages, are replaced too.
std::string XmlEscaped(std::string_view text);

#endif  // NELVAS_TOOL_HISTORY_XML_TEXT_H_
