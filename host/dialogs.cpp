/*
 * Shows calls, SMS and mail as plain text. A call goes through showMessageBox, while SMS and mail
 * write their lines straight to the host and use that box only when there is none.
 */
#include "host/dialogs.h"

#include <cstdio>

#include "host/shell_host.h"

bool showMessageBox(const tool::wstring& text) {
  // With a host the answer is the host's own; the standard error path below answers true.
  if (quorvin::Host* host = quorvin::Host::instance()) return host->messageBox(text);
  tool::string s = text.utf8();
  std::fprintf(stderr, "Quorvin: %s\n", s.c_str());
  return true;
}

bool showCallDialog(const tool::wstring& phone) {
  return showMessageBox(tool::wstring::format(u"Call to %s", phone.c_str()));
}

bool showSmsDialog(const tool::wstring& to, const tool::wstring& text) {
  quorvin::Host* host = quorvin::Host::instance();
  // Without a host, recipient and text share one box.
  if (!host) return showMessageBox(tool::wstring::format(u"SMS to %s\n\nText: %s", to.c_str(), text.c_str()));
  host->writeText(tool::wstring::format(u"SMS To %s\n", to.c_str()));
  host->writeText(tool::wstring::format(u"\tText:\n%s\n", text.c_str()));
  return true;
}

bool showMailDialog(const tool::wstring& to, const tool::wstring& cc, const tool::wstring& bcc,
                    const tool::wstring& subject, const tool::wstring& body,
                    const tool::wstring& attachments) {
  quorvin::Host* host = quorvin::Host::instance();
  // The box names only the first recipient field; the remaining fields appear just in the console
  // lines below.
  if (!host) return showMessageBox(tool::wstring::format(u"Mail to %s", to.c_str()));
  host->writeText(tool::wstring::format(u"Mail To %s\n", to.c_str()));
  host->writeText(tool::wstring::format(u"\tCC: %s\n", cc.c_str()));
  host->writeText(tool::wstring::format(u"\tBCC: %s\n", bcc.c_str()));
  host->writeText(tool::wstring::format(u"\tSubject: %s\n", subject.c_str()));
  host->writeText(tool::wstring::format(u"\tAttachments: %s\n", attachments.c_str()));
  host->writeText(tool::wstring::format(u"\tBody:\n%s\n", body.c_str()));
  return true;
}
