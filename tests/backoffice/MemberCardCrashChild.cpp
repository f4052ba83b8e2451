// The member-card counter at work for the crash test: tops up and refunds
// member cards one after the other, as the top-up dialog books them, until
// it is killed.
//
//   member_card_crash_child <program folder> <seed>
//
// Writes "ready" on its standard output once the data modules are open,
// then a '.' after each booking.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>

#include "UDinDB.h"
#include "UHVSysDM.h"
#include "UMemberCZZYForm.h"
#include "UPublicFunc.h"
#include "USysSetDM.h"
#include "rtl/DateUtils.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  SetProgramFolder(argv[1]);
  std::mt19937 random(static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)));
  auto sys = std::make_unique<THVSysDM>(nullptr);
  auto db = std::make_unique<TDinDB>(nullptr);
  auto set = std::make_unique<TSysSetDM>(nullptr);
  TUIf uif;
  uif.Connection = db->ADOMainC;
  uif.SysID = 7;
  uif.EMPID = "Admin";
  uif.EMPName = "超级用户";
  std::puts("ready");
  std::fflush(stdout);
  const char* const members[] = {"K001", "K002", "K003"};
  for (int n = 0; n < 100000; ++n) {
    TCardExchange x;
    x.MemberCode = members[random() % std::size(members)];
    x.MemberName = x.MemberCode;
    const bool refund = random() % 2 == 0;
    x.ExchangeType = refund ? "退款" : "充值";
    x.Mode = refund ? "TK" : "CZ";
    x.Amount = Currency::FromRaw(100 * static_cast<std::int64_t>(1 + random() % 20000));  // 0.01 .. 200.00
    BookCardExchange(uif, x, Now());
    std::fputc('.', stdout);
    std::fflush(stdout);
  }
  return 0;
}
