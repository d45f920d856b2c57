#pragma once
// What the desktop shows instead of a device's call, SMS and mail screens.
// Message boxes are log lines (standard error without a host) and count as
// confirmed at once; SMS and mail are console lines whenever a host exists.
#include "core/wstr.h"

// "Call to %s" in a message box.
bool showCallDialog(const tool::wstring& phone);
// "SMS To %s\n" and "\tText:\n%s\n" on the console.
bool showSmsDialog(const tool::wstring& to, const tool::wstring& text);
// "Mail To", CC, BCC, Subject, Attachments and Body lines, in that order.
bool showMailDialog(const tool::wstring& to, const tool::wstring& cc, const tool::wstring& bcc,
                    const tool::wstring& subject, const tool::wstring& body,
                    const tool::wstring& attachments);

// A message box titled with the product name; without a host the text goes
// to standard error.
bool showMessageBox(const tool::wstring& text);
