// The sample data of the working database: 27 dish categories with 922
// dishes of a Chinese fast-food shop, a few set menus, three held orders and
// some operation-log rows; the demo installation adds a few members, each
// with the card top-up its stored money comes from.
#include <algorithm>
#include <cstdio>
#include <span>
#include <sstream>
#include <vector>

#include "Pinyin.h"
#include "SeedData.h"
#include "db/ADODB.h"
#include "db/JetSql.h"

namespace {

// An entry's place in Categories also picks its word list in Variants, so both arrays have to keep
// the same order. Words cuts Dishes at blanks, so each literal that continues in the next one ends
// with a blank; without it two names would run together.
struct TSampleCategory {
  const char* Name;
  const char* Unit;
  int BasePrice;      // whole yuan
  const char* Dishes;  // names separated by blanks
};

// The shop sells most dishes in several portions or ways as dishes of their
// own: after the plain dishes each category lists them with these words in
// front, until it holds its share of the 922 sample dishes.
const char* const Variants[27] = {
    "大份 加蛋 特辣", "大份 加蛋 香辣", "大份 加蛋 香辣", "大碗 加蛋 加肉", "大碗 加蛋 特辣",
    "大碗 小碗 砂锅", "大份 小份 酸汤", "大碗 小碗 干拌", "整笼 半笼 外带", "加蛋 加肠 双蛋",
    "双层 加芝士 儿童", "大份 小份 家庭装", "大份 小份 中份", "大份 小份 特辣", "大份 小份 半份",
    "大份 小份 外带", "大份 小份 香辣", "大份 小份 例牌", "大份 小份 特辣", "大份 加蛋 加饭",
    "外带 双份 热", "冰 热 大份", "冰 常温 大瓶", "大杯 中杯 热", "大杯 中杯 冰",
    "冰 大瓶 常温", "大份 小份 加量",
};
// 922 = 27 * 34 + 4, so the first four categories hold 35 dishes and the other 23 hold 34. With
// three variant words a category reaches four times its plain count, so it needs at least nine
// plain dishes to fill 35.
constexpr int SampleDishCount = 922;

// A variant's price from its plain dish's, in tenths of a yuan: a larger
// portion costs a quarter more (at least 2 yuan), a smaller one a quarter
// less, an extra 2 yuan more; another way of serving costs the same.
int VariantPrice(const String& word, int plainTenths) {
  auto startsWith = [&](const char* prefix) { return word.rfind(prefix, 0) == 0; };
  auto halfYuan = [](int tenths) { return tenths / 5 * 5; };
  // A plain price of 175 gives 175 + 43 = 218, rounded down to 215 (21.5 yuan). The minimum of 20
  // counts below 80 tenths, where a quarter is under 2 yuan: 60 becomes 80, not 75.
  if (startsWith("大") || startsWith("双") || startsWith("整") || startsWith("家"))
    return halfYuan(plainTenths + std::max(20, plainTenths / 4));
  // 175 gives 175 - 43 = 132, rounded down to 130. The floor of 5 keeps a very cheap dish from
  // ending at zero.
  if (startsWith("小") || startsWith("半") || startsWith("中") || startsWith("儿"))
    return std::max(5, halfYuan(plainTenths - plainTenths / 4));
  // No rounding is needed: the plain price already lies on a half yuan step and 20 keeps it there.
  // Words that match no prefix, such as 特辣 or 外带, fall through to the plain price.
  if (startsWith("加")) return plainTenths + 20;
  return plainTenths;
}

// Category ids follow this order from 1.
const TSampleCategory Categories[] = {
    {"盖浇饭", "份", 14,
     "鱼香肉丝盖饭 宫保鸡丁盖饭 青椒肉丝盖饭 西红柿鸡蛋盖饭 红烧牛肉盖饭 土豆牛肉盖饭 麻婆豆腐盖饭 回锅肉盖饭 "
     "咖喱鸡盖饭 黑椒牛柳盖饭 香菇滑鸡盖饭 梅菜扣肉盖饭 京酱肉丝盖饭 木须肉盖饭 辣子鸡盖饭 糖醋里脊盖饭 孜然羊肉盖饭 "
     "红烧排骨盖饭 卤肉盖饭 番茄牛腩盖饭"},
    {"炒饭", "份", 12,
     "扬州炒饭 蛋炒饭 牛肉炒饭 火腿炒饭 虾仁炒饭 腊肠炒饭 菠萝炒饭 咖喱炒饭 酱油炒饭 鸡肉炒饭 泡菜炒饭 "
     "海鲜炒饭 什锦炒饭 榄菜肉末炒饭"},
    {"炒面", "份", 13,
     "肉丝炒面 牛肉炒面 鸡蛋炒面 海鲜炒面 什锦炒面 干炒牛河 炒米粉 炒河粉 炒年糕 炒刀削面 番茄炒意面 "
     "黑椒炒乌冬 豉油皇炒面"},
    {"汤面", "碗", 12,
     "红烧牛肉面 兰州拉面 西红柿鸡蛋面 酸菜肉丝面 炸酱面 担担面 热干面 阳春面 雪菜肉丝面 大排面 "
     "牛腩面 酸辣面 鸡汤面 油泼面 刀削面 重庆小面"},
    {"米线", "碗", 13,
     "过桥米线 酸辣米线 番茄米线 麻辣米线 肥牛米线 酸菜鱼米线 三鲜米线 砂锅米线 鸡丝米线 排骨米线 "
     "牛肉粉 螺蛳粉 桂林米粉"},
    {"粥品", "碗", 6,
     "皮蛋瘦肉粥 小米粥 八宝粥 南瓜粥 白粥 绿豆粥 鸡肉粥 生滚鱼片粥 香菇鸡丝粥 黑米粥 紫薯粥 红豆粥"},
    {"饺子", "份", 15,
     "猪肉白菜水饺 猪肉韭菜水饺 三鲜水饺 牛肉水饺 羊肉水饺 鸡蛋韭菜水饺 芹菜猪肉水饺 玉米猪肉水饺 "
     "香菇猪肉水饺 虾仁水饺 酸菜水饺 煎饺 锅贴 蒸饺"},
    {"馄饨", "碗", 10,
     "鲜肉馄饨 虾仁馄饨 荠菜馄饨 红油抄手 鸡汤馄饨 紫菜馄饨 小馄饨 酸汤馄饨 菜肉馄饨 三鲜馄饨"},
    {"包子", "笼", 8,
     "小笼包 鲜肉包 菜包 豆沙包 叉烧包 香菇青菜包 梅干菜包 灌汤包 生煎包 奶黄包 韭菜鸡蛋包 酱肉包 "
     "馒头 花卷 糖三角"},
    {"煎饼", "个", 7,
     "煎饼果子 鸡蛋灌饼 手抓饼 肉夹馍 葱油饼 酱香饼 鸡蛋饼 土豆丝卷饼 烤冷面 千层饼 韭菜盒子 牛肉饼"},
    {"汉堡", "个", 15,
     "香辣鸡腿堡 牛肉汉堡 鸡肉卷 劲脆鸡腿堡 双层牛肉堡 鳕鱼堡 奥尔良鸡腿堡 培根汉堡 芝士汉堡 "
     "鸡排汉堡 照烧鸡腿堡 虾堡"},
    {"炸鸡", "份", 12,
     "原味炸鸡 香辣鸡翅 奥尔良烤翅 鸡米花 鸡块 炸鸡腿 盐酥鸡 无骨鸡柳 鸡排 翅根 蜜汁鸡翅 芝士鸡排"},
    {"小食", "份", 8,
     "薯条 洋葱圈 玉米杯 薯饼 春卷 炸馒头片 炸鱼排 香酥鸡柳 地瓜条 上校鸡块 烤肠 关东煮 "
     "鱼丸 甜不辣"},
    {"凉菜", "份", 10,
     "拍黄瓜 凉拌木耳 皮蛋豆腐 夫妻肺片 口水鸡 凉拌海带丝 凉拌腐竹 蒜泥白肉 麻辣牛肉 凉拌土豆丝 "
     "老醋花生 糖拌西红柿 凉拌三丝 酸辣藕片"},
    {"热菜", "份", 22,
     "鱼香肉丝 宫保鸡丁 麻婆豆腐 回锅肉 青椒肉丝 西红柿炒鸡蛋 地三鲜 红烧茄子 干煸豆角 酸辣土豆丝 "
     "水煮肉片 京酱肉丝 糖醋里脊 木须肉 蒜蓉西兰花 手撕包菜 辣子鸡 可乐鸡翅 红烧肉 土豆烧牛肉"},
    {"汤品", "份", 12,
     "西红柿鸡蛋汤 紫菜蛋花汤 酸辣汤 冬瓜排骨汤 玉米排骨汤 鲫鱼豆腐汤 菌菇汤 三鲜汤 "
     "罗宋汤 老鸭汤 乌鸡汤 青菜豆腐汤"},
    {"卤味", "份", 15,
     "卤鸡腿 卤鸡翅 卤鸭脖 卤鸭翅 卤猪蹄 卤牛肉 卤豆干 卤鸡蛋 卤海带 卤藕片 卤猪耳 卤大肠 卤鸡爪"},
    {"烧腊", "份", 20,
     "叉烧 烧鹅 白切鸡 烧鸭 豉油鸡 烧肉 腊肠 叉烧饭 烧鹅饭 白切鸡饭 双拼饭 三拼饭"},
    {"砂锅", "份", 18,
     "砂锅豆腐 砂锅土豆粉 砂锅酸菜鱼 砂锅牛腩 砂锅排骨 砂锅丸子 砂锅三鲜 砂锅鸡 砂锅羊肉 "
     "砂锅白菜 砂锅肥肠 砂锅鸭血"},
    {"套饭", "份", 18,
     "宫保鸡丁套饭 鱼香肉丝套饭 红烧肉套饭 黑椒牛柳套饭 香煎鸡排套饭 糖醋排骨套饭 咖喱牛肉套饭 "
     "照烧鸡腿套饭 卤肉套饭 香辣鸡块套饭 酸菜鱼套饭 梅菜扣肉套饭"},
    {"早点", "份", 4,
     "油条 豆浆 豆腐脑 茶叶蛋 烧饼 糍粑 发糕 煎蛋 蒸蛋羹 玉米 紫薯 粢饭团 烧麦 生煎 胡辣汤"},
    {"甜品", "份", 10,
     "双皮奶 杨枝甘露 芒果西米露 红豆沙 绿豆沙 芝麻糊 龟苓膏 椰汁糕 蛋挞 冰粉 酒酿圆子 "
     "银耳莲子羹 姜撞奶 芋圆烧仙草"},
    {"饮料", "瓶", 4,
     "可乐 雪碧 芬达 矿泉水 冰红茶 绿茶 王老吉 酸梅汤 椰汁 橙汁 苏打水 柠檬茶 豆奶 乌龙茶"},
    {"奶茶", "杯", 10,
     "原味奶茶 珍珠奶茶 椰果奶茶 红豆奶茶 布丁奶茶 芋头奶茶 抹茶奶茶 焦糖奶茶 香草奶茶 "
     "黑糖珍珠奶茶 仙草奶茶 烧仙草"},
    {"果汁", "杯", 12,
     "鲜榨橙汁 西瓜汁 苹果汁 芒果汁 猕猴桃汁 柠檬水 百香果汁 胡萝卜汁 葡萄汁 菠萝汁 草莓奶昔 香蕉奶昔"},
    {"啤酒", "瓶", 8,
     "青岛啤酒 雪花啤酒 燕京啤酒 哈尔滨啤酒 百威啤酒 珠江啤酒 纯生啤酒 黑啤 扎啤 果啤"},
    {"主食", "份", 2,
     "米饭 馒头 花卷 面条 白粥 葱油饼 馕 窝窝头 玉米饼 紫米饭 杂粮饭 加面"},
};
// WriteSampleRows walks Categories and Variants with one index from 0 to 26, so a wrong count has
// to fail here and not at run time. A new category also changes the size of byType and each
// category's share.
static_assert(sizeof(Categories) / sizeof(Categories[0]) == 27);

std::vector<String> Words(const char* text) {
  std::vector<String> out;
  std::istringstream in(text);
  String w;
  while (in >> w) out.push_back(w);
  return out;
}

String Exec(TADOConnection* conn, const String& sql) {
  conn->Execute(sql);
  return sql;
}

// Works on whole tenths, so no binary fraction gets into the SQL text: 175 gives 17.5 and 5 gives
// 0.5. The amount must not be negative, as the remainder would bring its own minus sign behind the
// point.
String Money(int tenths) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d.%d", tenths / 10, tenths % 10);
  return buf;
}

// Category 18, dish 2 gives 18002. The widths are minimums, so ids keep five digits up to category
// 99 and dish 999.
String DishID(int type, int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%03d", type, n);
  return buf;
}

struct TSampleLine {
  String MenuID, MenuName, Unit, TypeName;
  int TypeID;
  int PriceTenths;
  double Num;
};

}  // namespace

// Writes the dishes first, because set menus and held orders name theirs by category and number
// and look them up in byType. It opens no transaction of its own and relies on rows WriteSeedRows
// has written before: category 0, the member levels, the guest and the Admin employee.
void WriteSampleRows(TADOConnection* conn, bool withDemoMembers) {
  // Categories and dishes.
  std::vector<std::vector<TSampleLine>> byType(28);
  // Runs on through all categories and the set menus, while the dish number n starts again at 1 in
  // each category: dishes take 1 to 922, set menus 923 to 925.
  int sort = 1;
  for (int t = 0; t < 27; ++t) {
    const TSampleCategory& c = Categories[t];
    const int typeId = t + 1;
    Exec(conn, "INSERT INTO MenuType (TypeID, TypeName, IsUse, AutoID, IFType, IFString, PortID, OutType) VALUES (" +
                   std::to_string(typeId) + ", " + SqlQuoted(c.Name) + ", 1, " + std::to_string(typeId) +
                   ", -3, '', 9100, '后厨出品')");
    // The first categories take one more dish each until the total is met.
    const int share = SampleDishCount / 27 + (t < SampleDishCount % 27 ? 1 : 0);
    // Plain dishes vary around the category's base price, in half yuan
    // steps; their variants follow.
    std::vector<std::pair<String, int>> dishes;
    for (const String& name : Words(c.Dishes)) {
      const int n = static_cast<int>(dishes.size()) + 1;
      // As 7 and 9 share no factor, nine dishes in a row get nine different steps, 0 to 40 tenths
      // above the base. In the first category dish 1 has 7 % 9 = 7, so 140 + 35 = 175; dish 2 has
      // 14 % 9 = 5, so 165.
      dishes.emplace_back(name, c.BasePrice * 10 + ((n * 7 + t * 3) % 9) * 5);
    }
    // Taken before the variants are added: dishes grows in the loop below, and testing its current
    // size there would make variants of variants without end.
    const size_t plain = dishes.size();
    for (const String& word : Words(Variants[t]))
      for (size_t i = 0; i < plain; ++i)
        dishes.emplace_back(word + dishes[i].first, VariantPrice(word, dishes[i].second));
    // Cuts from the end, so later variant words lose out: category 1 keeps its 20 plain dishes and
    // 15 of the 大份 ones. A list shorter than the share would be filled up with empty names at
    // price 0.
    dishes.resize(share);
    int n = 1;
    for (const auto& [name, priceTenths] : dishes) {
      const String id = DishID(typeId, n);
      const bool marketPrice = (t == 17 && n == 2);  // the roast goose sells by weight
      // Price2 is 3 yuan above the dish's price and Price3 2 yuan below it, but at least 0.5. That
      // floor is needed: the third dish of category 27 costs 2.0, which would leave 0, and its 小份
      // variant at 1.5 would go negative.
      Exec(conn,
           "INSERT INTO Menu (MenuID, Unit1, Unit2, Unit3, Price1, Price2, Price3, MenuName30, MenuName10, SortID, "
           "TypeID, AllowPriceChangeFlag, InputModel, Additional1, Additional2, Additional3, Additional4, "
           "Additional5, IsWithout, SpecialOffer, IsSpecialOffer, InNumber, OutNumber, StorageAlarm, AlarmNum, "
           "IsStock, IsUse, OutType) VALUES (" +
               SqlQuoted(id) + ", " + SqlQuoted(marketPrice ? "斤" : c.Unit) + ", '大份', '小份', " +
               Money(priceTenths) + ", " + Money(priceTenths + 30) + ", " + Money(std::max(priceTenths - 20, 5)) +
               ", " + SqlQuoted(name) + ", " + SqlQuoted(PinyinInitials(name)) + ", " + std::to_string(sort) + ", " +
               std::to_string(typeId) + ", " + (marketPrice ? "1" : "0") + ", " + (t == 6 ? "1" : "0") +
               ", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, '后厨出品')");
      // Indexed by category id, so slot 0 stays empty; dish n lies at n - 1. Filled after the cut,
      // so it holds just the dishes that stand in Menu.
      byType[typeId].push_back({id, name, c.Unit, c.Name, typeId, priceTenths, 1});
      ++n;
      ++sort;
    }
  }

  // Set menus (category 0): a dish line whose parts come from SetMenuList.
  struct TSet {
    const char* Id;
    const char* Name;
    int PriceTenths;
    std::vector<std::pair<int, int>> Parts;  // (category, dish number)
  };
  // The price is the set's own and not derived from its parts: TC001 costs 25.0, its parts singly
  // 17.5 + 15.5 + 4.5 = 37.5. A part has to name a category from 1 to 27 and a dish number within
  // that category's share.
  const TSet sets[] = {
      {"TC001", "超值午餐", 250, {{1, 1}, {16, 1}, {23, 1}}},
      {"TC002", "汉堡套餐", 280, {{11, 1}, {13, 1}, {23, 1}}},
      {"TC003", "早餐套餐", 100, {{21, 1}, {21, 2}, {21, 4}}},
  };
  for (const TSet& s : sets) {
    Exec(conn, "INSERT INTO SetMenu (SetMenuID, SetMenuName30, SetMenuPrice, SetMenuName10, Scale, IsWithout, "
               "InNumber, OutNumber, IsUse) VALUES (" +
                   SqlQuoted(s.Id) + ", " + SqlQuoted(s.Name) + ", " + Money(s.PriceTenths) + ", " +
                   SqlQuoted(PinyinInitials(s.Name)) + ", 1, 0, 0, 0, 1)");
    // The set is entered again as a dish under the same id, which ties this row to SetMenu and
    // SetMenuList. The letters in the id keep it apart from the all-digit dish ids.
    Exec(conn,
         "INSERT INTO Menu (MenuID, Unit1, Price1, MenuName30, MenuName10, SortID, TypeID, AllowPriceChangeFlag, "
         "InputModel, IsWithout, IsUse, OutType) VALUES (" +
             SqlQuoted(s.Id) + ", '套', " + Money(s.PriceTenths) + ", " + SqlQuoted(s.Name) + ", " +
             SqlQuoted(PinyinInitials(s.Name)) + ", " + std::to_string(sort++) + ", 0, 0, 0, 0, 1, '后厨出品')");
    for (const auto& [type, n] : s.Parts) {
      const TSampleLine& part = byType[type][n - 1];
      Exec(conn, "INSERT INTO SetMenuList (SetMenuID, MenuID, Unit1, Number, Additional1, Additional2, "
                 "Additional3) VALUES (" +
                     SqlQuoted(s.Id) + ", " + SqlQuoted(part.MenuID) + ", " + SqlQuoted(part.Unit) +
                     ", 1, '', '', '')");
    }
  }

  // Demo members. Each holds the 100 yuan of one top-up at the counter,
  // booked by the first handover (which leaves its booking time empty), so
  // that its card records explain its stored money as a shop's do.
  struct TMember {
    const char* Code;
    const char* Name;
    const char* Mobile;
    const char* Sex;
    const char* Birthday;
    // Level, LevelName and Discount repeat a row of MemberLevels in SeedData.cpp, because
    // MemberInfo stores all three itself; both places have to change together.
    const char* Level;
    const char* LevelName;
    double Discount;
  };
  const TMember members[] = {
      {"13800001", "张伟", "13812345678", "男", "1985-03-12", "100", "金卡会员", 0.88},
      {"13800002", "王芳", "13923456789", "女", "1990-07-25", "101", "银卡会员", 0.89},
      {"13800003", "李娜", "13634567890", "女", "1988-11-02", "102", "普通会员", 0.99},
      {"13800004", "刘洋", "15845678901", "男", "1995-01-18", "105", "学生卡", 0.88},
      {"13800005", "陈静", "18756789012", "女", "1979-09-30", "106", "老主顾", 0.99},
  };
  for (const TMember& m : std::span<const TMember>(members).first(withDemoMembers ? std::size(members) : 0)) {
    const String bd = m.Birthday;
    // The birthday is cut at fixed places, so it must have the form yyyy-MM-dd: 1985-03-12 gives
    // month 3, day 12 and the text 0312. The StoreMoney of 100 has to equal the top-up written
    // next.
    Exec(conn, "INSERT INTO MemberInfo (MemberCode, MemberName, MobilePhone, MemberSex, MemBirthday, "
               "MemBirthdayMon, MemBirthdayDay, MemBirthdayMD, MemDiscount, ConsumeSum, CurPaySum, UserState, "
               "BookInDate, ValidDate, MemberTel, Remark, MemTypeID, MemTypeName, StoreMoney) VALUES (" +
                   SqlQuoted(m.Code) + ", " + SqlQuoted(m.Name) + ", " + SqlQuoted(m.Mobile) + ", " +
                   SqlQuoted(m.Sex) + ", " + SqlQuoted(bd) + ", " + std::to_string(std::stoi(bd.substr(5, 2))) +
                   ", " + std::to_string(std::stoi(bd.substr(8, 2))) + ", " +
                   SqlQuoted(bd.substr(5, 2) + bd.substr(8, 2)) + ", " + std::to_string(m.Discount) +
                   ", 0, 0, '使用', '2013-10-01 10:00:00', '2030-12-31', '', '', " + SqlQuoted(m.Level) + ", " +
                   SqlQuoted(m.LevelName) + ", 100)");
    Exec(conn, "INSERT INTO MemberRec (MemberCode, MemberName, ExchangeDateTime, ChalkItUpDateTime, IsChalkItUp, "
               "ExchangeType, ExchangeMoney, OrderID, COEMPID, COEMPName, SysID) VALUES (" +
                   SqlQuoted(m.Code) + ", " + SqlQuoted(m.Name) + ", '2013-11-25 10:00:00', '', "
                   "'已记', '充值', 100, 'CZ131125100000', 'Admin', '超级用户', 7)");
  }

  // Three held orders with their lines and table links.
  struct THeld {
    // KC followed by the digits of Begin from the two-digit year to the second: 2013-11-26
    // 11:30:05 gives KC131126113005. It links the order's rows in OrderList, OrderInfo and
    // OrderTable.
    const char* Id;
    const char* Table;
    const char* Begin;
    std::vector<std::pair<int, int>> Lines;
  };
  const THeld held[] = {
      {"KC131126113005", "快餐收银", "2013-11-26 11:30:05", {{1, 1}, {16, 1}, {23, 1}}},
      {"KC131126121540", "快餐收银", "2013-11-26 12:15:40", {{4, 1}, {14, 1}, {26, 1}, {26, 1}}},
      {"KC131126183012", "快餐吧台", "2013-11-26 18:30:12", {{15, 2}, {15, 5}, {27, 1}, {24, 2}}},
  };
  for (const THeld& h : held) {
    // In tenths, like the prices. Each line is one piece at discount 1, so the prices simply add
    // up: 175 + 155 + 45 = 375 for the first order, stored as 37.5.
    int total = 0;
    int sortId = 1;
    for (const auto& [type, n] : h.Lines) {
      const TSampleLine& d = byType[type][n - 1];
      total += d.PriceTenths;
      Exec(conn, "INSERT INTO OrderList (AreaID, OrderID, TableName6, SubTableName6, SortID, SequenceID, TypeID, "
                 "MenuID, MenuName, MenuNum, IsSetMenu, ExitNum, MenuUnit, Price, Discount, OtherPrice, PieceNO, "
                 "OtherNum, OrderTime, MenuState, MenuState2, HurryTick, IsUp, PrintTick, IsOrder, MenuMemo, EMPID, "
                 "EMPName, TypeName, SysID) VALUES (0, " +
                     SqlQuoted(h.Id) + ", " + SqlQuoted(h.Table) + ", " + SqlQuoted(h.Table) + ", " +
                     std::to_string(sortId) + ", 0, " + std::to_string(d.TypeID) + ", " + SqlQuoted(d.MenuID) +
                     ", " + SqlQuoted(d.MenuName) + ", 1, 0, 0, " + SqlQuoted(d.Unit) + ", " +
                     Money(d.PriceTenths) + ", 1, 0, 0, 1, " + SqlQuoted(h.Begin) +
                     ", '即起', 0, 0, 0, 0, 0, '', 'Admin', '超级用户', " + SqlQuoted(d.TypeName) + ", 7)");
      ++sortId;
    }
    // Follows the lines because the total is complete only then. The member code of eight dashes
    // is the guest row from WriteSeedRows.
    Exec(conn, "INSERT INTO OrderInfo (AreaID, OrderID, TableName6, SequenceID, MemberCode, MemberName, "
               "IsMemberOrder, MemberDiscount, EMPID, EMPName, SlaveAddress, MasterAddress, BeginDatetime, "
               "CustomHumans, MemoInfo, OrderState, LowPrice, SumTotal, Discount, Tables, IsBook, SysID) VALUES (0, " +
                   SqlQuoted(h.Id) + ", " + SqlQuoted(h.Table) + ", 0, '--------', '普通宾客', 0, 1, 'Admin', "
                   "'超级用户', 0, 0, " + SqlQuoted(h.Begin) + ", 1, '', '挂单', 0, " + Money(total) +
                   ", 1, 1, 0, 7)");
    Exec(conn, "INSERT INTO OrderTable (AreaID, OrderID, TableName6, SubTableName6, SequenceID, SysID) VALUES (0, " +
                   SqlQuoted(h.Id) + ", " + SqlQuoted(h.Table) + ", " + SqlQuoted(h.Table) + ", 0, 7)");
  }

  // Operation-log rows of a morning at the counter, as the program writes
  // them: the main window's caption after "创建：" and "登陆:", the
  // windows' captions after "打开:" and "关闭:".
  const char* const log[][2] = {
      {"2013-11-26 09:00:12", "创建：Quilla管理软件"},
      {"2013-11-26 09:00:13", "打开:Harvo系统登陆"},
      {"2013-11-26 09:00:25", "关闭:Harvo系统登陆"},
      {"2013-11-26 09:00:25", "登陆:Quilla管理软件"},
      {"2013-11-26 21:00:03", "关闭:Quilla管理软件"},
  };
  // Inserted in time order; two rows share the second 09:00:25, so their moments alone don't tell
  // which came first.
  for (const auto& row : log)
    Exec(conn, "INSERT INTO PubSystemLog (EvenTime, EMPID, EMPName, ComputerName, Remarks, Tag, SysID) VALUES (" +
                   SqlQuoted(row[0]) + ", 'Admin', '超级用户', 'POS-01', " + SqlQuoted(row[1]) + ", 88800101, 7)");
}
