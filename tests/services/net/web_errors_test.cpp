// The texts scripts read in errorMessage: the shapes of network, system and
// status failures, their fallbacks for codes without a text, the cut of an
// overlong server text, and the codes transfer failures map to.
#include <gtest/gtest.h>

#include "services/net/web_errors.h"

namespace {

TEST(WebErrors, TextsKeepTheirShapes) {
  EXPECT_EQ(web_error::net_text("Error", 12029), "Error (net error #12029) : A connection with the server could not be established");
  EXPECT_EQ(web_error::net_text("Error", 12999, "detail from the library"), "Error (net error #12999) : detail from the library");
  EXPECT_EQ(web_error::net_text("Error", 12999), "Inet error #317 while formatting message for #12999 in Error");
  EXPECT_EQ(web_error::system_text("ReadFile", 2), "ReadFile (system error #2) : No such file or directory");
  EXPECT_EQ(web_error::system_text("ReadFile", -5), "System error #317 while formatting message for #-5 in ReadFile");
  EXPECT_EQ(web_error::status_text(404, "Not Found"), "Status Code: 404, Status Text: Not Found");
  EXPECT_EQ(web_error::status_text(500, std::string(5000, 'x')).size(), 1000u);
}

TEST(WebErrors, TransferFailuresMapToTheCodesScriptsTest) {
  struct mapping {
    http::failure kind;
    int code;
  };
  const mapping cases[] = {
      {http::failure::resolve, 12007},     {http::failure::connect, 12029}, {http::failure::timeout, 12002},
      {http::failure::certificate, 12045}, {http::failure::tls, 12157},     {http::failure::protocol, 12006},
      {http::failure::receive, 12030},     {http::failure::cancelled, 995}, {http::failure::other, 12004},
  };
  for (const mapping& m : cases) EXPECT_EQ(web_error::code_of(m.kind, 0), m.code) << int(m.kind);
  // A file or memory failure keeps its system number.
  EXPECT_EQ(web_error::code_of(http::failure::store, 28), 28);
  EXPECT_EQ(web_error::code_of(http::failure::body, 5), 5);
}

}  // namespace
