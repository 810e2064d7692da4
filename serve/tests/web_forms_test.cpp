// Form bodies and cookies from hostile text.
#include "web_forms.h"

#include <gtest/gtest.h>

namespace serve {
namespace {

// Checks form parsing, cookie lookup and the text of the session cookie on fixed strings. The two
// readers return an optional that is empty when the text is refused or the cookie is not found,
// which differs from a field or cookie whose value is empty.
TEST(FormTest, DecodesFieldsAsBrowsersSendThem) {
  const auto form = parseForm("name=Sir+Bob&password=p%40ss%20w%C3%B6rd&&empty=");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->at("name"), "Sir Bob");
  EXPECT_EQ(form->at("password"), "p@ss w\xc3\xb6rd");
  EXPECT_EQ(form->at("empty"), "");
  // An empty body is a form without fields, not a malformed one.
  EXPECT_TRUE(parseForm(""));
  EXPECT_EQ(parseForm("a=%00")->at("a"), std::string(1, '\0')) << "decoded; the name rules refuse it later";
}

TEST(FormTest, RefusesMalformedBodies) {
  // Covers a field without "=", a repeated name, cut or non-hex escapes in value and name, and
  // nine fields, one more than the longest body here needs to pass the limit.
  const char* bodies[] = {"name", "name=a&name=b", "a=%", "a=%4", "a=%zz", "a=%4g", "%=1",
                          "a=1&b=2&c=3&d=4&e=5&f=6&g=7&h=8&i=9"};
  for (const char* body : bodies) EXPECT_FALSE(parseForm(body)) << body;
}

TEST(CookieTest, FindsTheOneCookieOfItsName) {
  struct Case {
    const char* header;
    const char* value;  // nullptr: none
  };
  // The name must match whole, so a longer name on either side is not found. Two cookies of the
  // same name give nothing, as neither can be preferred.
  const Case cases[] = {
      {"vk_session=abc", "abc"},
      {"theme=dark; vk_session=abc; lang=en", "abc"},
      {"  vk_session=abc  ", "abc"},
      {"vk_session=", ""},
      {"", nullptr},
      {"other=1", nullptr},
      {"xvk_session=abc", nullptr},
      {"vk_session_x=abc", nullptr},
      {"vk_session", nullptr},
      {"vk_session=abc; vk_session=def", nullptr},
  };
  for (const Case& c : cases) {
    const auto value = cookieValue(c.header, "vk_session");
    if (c.value == nullptr) {
      EXPECT_FALSE(value) << c.header;
    } else {
      ASSERT_TRUE(value) << c.header;
      EXPECT_EQ(*value, c.value);
    }
  }
}

TEST(CookieTest, TheSessionCookieIsHttpOnlyStrictAndSecureBehindTls) {
  EXPECT_EQ(sessionCookie("vk_session", "t0k", 60, false), "vk_session=t0k; Path=/; Max-Age=60; HttpOnly; SameSite=Strict");
  EXPECT_EQ(sessionCookie("vk_session", "t0k", 60, true),
            "vk_session=t0k; Path=/; Max-Age=60; HttpOnly; SameSite=Strict; Secure");
}

}  // namespace
}  // namespace serve
