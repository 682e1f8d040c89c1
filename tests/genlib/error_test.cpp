#include <pelmxml/error.hpp>

#include <gtest/gtest.h>

#include <string>

namespace pelm {
namespace {

TEST(Error, EachKindReachesTheClientAsItsAutomationStatus) {
  const struct {
    ErrorKind kind;
    Status status;
  } rows[] = {
      {ErrorKind::Overflow, static_cast<Status>(0x8002000A)},
      {ErrorKind::Index, static_cast<Status>(0x8002000B)},
      {ErrorKind::Conversion, static_cast<Status>(0x80020005)},
      {ErrorKind::InvalidArgument, static_cast<Status>(0x80070057)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.kind));
    for (const Error& error : {Error(row.kind), Error(row.kind, "detail")}) {
      EXPECT_EQ(error.kind(), row.kind);
      EXPECT_EQ(error.status(), row.status);
      EXPECT_NE(std::string(error.what()), "");
    }
    EXPECT_EQ(StatusOf(row.kind), row.status);
  }
}

TEST(Error, IsARuntimeErrorCarryingItsDetail) {
  try {
    throw Error(ErrorKind::Index, "slot 7");
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("slot 7"), std::string::npos) << e.what();
    return;
  }
  FAIL() << "not caught as std::runtime_error";
}

}  // namespace
}  // namespace pelm
