-- The program's database: every table in the Jet column types. The builder
-- adds COLLATE NOCASE to each TEXT(n) and LONGTEXT column, so texts compare
-- without regard to case as the engine the program was written for does.

-- Orders.
CREATE TABLE OrderInfo (
  AreaID SHORT, OrderID TEXT(16), TableName6 TEXT(10), SequenceID LONG, MemberCode TEXT(48),
  MemberName TEXT(48), IsMemberOrder BOOLEAN, MemberDiscount CURRENCY, EMPID TEXT(20), EMPName TEXT(20),
  COEMPID TEXT(20), COEMPName TEXT(20), SlaveAddress SHORT, MasterAddress SHORT, BeginDatetime TEXT(20),
  EndDatetime TEXT(20), CustomInfo TEXT(48), CustomHumans LONG, CustomMob TEXT(20), CustomTel TEXT(20),
  MemoInfo TEXT(50), OrderState TEXT(10), LowPrice CURRENCY, SumTotal CURRENCY, IsDiscount BOOLEAN,
  Discount SINGLE, IsPreferential BOOLEAN, PreferentialPrice CURRENCY, TotalPreferential CURRENCY, AR CURRENCY,
  PaidUpM CURRENCY, CusPayment CURRENCY, OddChange CURRENCY, IsUnionCheckout BOOLEAN, CashIncome CURRENCY,
  TokenIncome CURRENCY, CreditCardIncome CURRENCY, CreditCardID TEXT(24), MemberCardInCome CURRENCY,
  PrintOrder TEXT(20), AppendCheckout TEXT(50), MakeInvoice TEXT(20), IsBook BOOLEAN, BookTime TEXT(20),
  ArriveTime TEXT(20), CancelTime TEXT(20), BookMoney CURRENCY, BookDayJD LONG, CancelOrder TEXT(20),
  Tables SHORT, StartupDiscount BOOLEAN, AllDiscount CURRENCY, IsSend BOOLEAN, SysID LONG,
  PaymentTypeID TEXT(6), PaymentTypeName TEXT(12), BookEndDatetime TEXT(20), HeldBy TEXT(2), TakenBy TEXT(2),
  FrontID TEXT(2), ShiftID LONG,
  PRIMARY KEY (AreaID, OrderID, TableName6));

CREATE TABLE OrderList (
  AreaID SHORT, OrderID TEXT(16), TableName6 TEXT(6), SubTableName6 TEXT(6), SortID SHORT, SequenceID LONG,
  TypeID LONG, MenuID TEXT(20), MenuName TEXT(30), MenuNum SINGLE, IsSetMenu BOOLEAN, ExitNum SINGLE,
  MenuUnit TEXT(6), Price CURRENCY, Discount SINGLE, OtherPrice CURRENCY, PieceNO BYTE, OtherNum SHORT,
  OrderTime TEXT(20), MenuState TEXT(10), MenuState2 BYTE, HurryTick SHORT, HurryTime TEXT(20), IsUp BOOLEAN,
  PrintTick LONG, PrintTime TEXT(50), IsOrder BOOLEAN, MenuMemo TEXT(255), EMPID TEXT(20), EMPName TEXT(20),
  TypeName TEXT(16), SysID LONG,
  PRIMARY KEY (AreaID, OrderID, TableName6, SubTableName6, SortID));

CREATE TABLE OrderListSet (
  AreaID SHORT, OrderID TEXT(16), TableName6 TEXT(6), SubTableName6 TEXT(6), SortID SHORT, SubSortID LONG,
  SequenceID LONG, SetMenuID TEXT(20), SetMenuName30 TEXT(30), MenuID TEXT(20), MenuName30 TEXT(30),
  Unit1 TEXT(6), Number SINGLE, MenuMemo TEXT(255), SysID LONG,
  PRIMARY KEY (AreaID, OrderID, TableName6, SubTableName6, SortID, SubSortID));

CREATE TABLE OrderTable (
  AreaID SHORT, OrderID TEXT(16), TableName6 TEXT(6), SubTableName6 TEXT(6), SequenceID LONG, IsUp TEXT(20),
  MemoInfo TEXT(50), SysID LONG,
  PRIMARY KEY (AreaID, OrderID, TableName6, SubTableName6));

-- Dishes and the order vocabulary.
CREATE TABLE Menu (
  MenuID TEXT(20) PRIMARY KEY, Unit1 TEXT(6), Unit2 TEXT(6), Unit3 TEXT(6), Price1 CURRENCY, Price2 CURRENCY,
  Price3 CURRENCY, MenuName30 TEXT(30), MenuName10 TEXT(30), SortID LONG, TypeID LONG,
  AllowPriceChangeFlag BOOLEAN, InputModel BOOLEAN, Additional1 LONG, Additional2 LONG, Additional3 LONG,
  Additional4 LONG, Additional5 LONG, IsWithout BOOLEAN, SpecialOffer CURRENCY, IsSpecialOffer BOOLEAN,
  InNumber CURRENCY, OutNumber CURRENCY, StorageAlarm BOOLEAN, AlarmNum LONG, IsStock BOOLEAN, IsUse BOOLEAN,
  OutType TEXT(16));

CREATE TABLE MenuType (
  TypeID LONG PRIMARY KEY, TypeName TEXT(16), IsUse BOOLEAN, AutoID LONG, IFType LONG, IFString TEXT(16),
  PortID LONG, OutType TEXT(16));

CREATE TABLE SetMenu (
  SetMenuID TEXT(20) PRIMARY KEY, SetMenuName30 TEXT(30), SetMenuPrice CURRENCY, SetMenuName10 TEXT(30),
  Scale SINGLE, IsWithout BOOLEAN, InNumber SINGLE, OutNumber SINGLE, IsUse BOOLEAN);

CREATE TABLE SetMenuList (
  SetMenuID TEXT(20), MenuID TEXT(20), Unit1 TEXT(6), Number SINGLE, Additional1 TEXT(16),
  Additional2 TEXT(16), Additional3 TEXT(16),
  PRIMARY KEY (SetMenuID, MenuID));

CREATE TABLE Additional (
  AdditionalNameID TEXT(6) PRIMARY KEY, AdditionalName20 TEXT(16), AdditionalName10 TEXT(10),
  Operators TEXT(1), OperatorsNull BOOLEAN, Price1 CURRENCY, SortID LONG, IsUse BOOLEAN);

CREATE TABLE Discount (
  SortID LONG PRIMARY KEY, DiscountName16 TEXT(16), Discount CURRENCY, IsUse BOOLEAN);

CREATE TABLE ExitOrder (
  SortID LONG PRIMARY KEY, ExitOrderName16 TEXT(16), ExitOrderName10 TEXT(10), IsUse BOOLEAN);

-- Staff and rights.
CREATE TABLE Employee (
  EMPID TEXT(20) PRIMARY KEY, EMPName TEXT(20), Department TEXT(20), Password TEXT(20), Sex TEXT(10),
  Descript LONGTEXT, IsOP BYTE, AutoSortID COUNTER, OPRight TEXT(128), EMPTypeID TEXT(50),
  EMPTypeName TEXT(50), SerivePrice CURRENCY);

CREATE TABLE BaseSysPowerDefine (
  SysPowerID LONG, SysID LONG, PowerName TEXT(30), FirstLevelID LONG, SecondLevelID LONG, ThirdLevelID LONG,
  Tag LONG, SuperiorTag LONG, IfUse BYTE, Remark TEXT(50), ActionType BYTE, ActionFileName TEXT(50),
  ActionFuncName TEXT(50),
  PRIMARY KEY (SysPowerID, SysID));

CREATE TABLE PubSysGroupPowerManage (
  PowerGroupID TEXT(16), SysID LONG, PowerGroupName TEXT(32), PowerType TEXT(1), GroupOrUser TEXT(1),
  PowerInfo TEXT(128), PowerInfoLength BYTE,
  PRIMARY KEY (PowerGroupID, SysID));

CREATE TABLE PubUserPowerManage (
  EMPID TEXT(20), EMPName TEXT(20), PowerGroupID TEXT(16), SysID LONG, GroupOrUser TEXT(1), PowerType TEXT(1),
  InheritMarkType TEXT(1),
  PRIMARY KEY (EMPID, EMPName, PowerGroupID, SysID));

-- Members, cards and vouchers.
CREATE TABLE MemberInfo (
  AutoID COUNTER PRIMARY KEY, MemberCode TEXT(48), MemberName TEXT(48), MobilePhone TEXT(20),
  MemberSex TEXT(10), MemBirthday TEXT(10), MemBirthdayMon SHORT, MemBirthdayDay SHORT, MemBirthdayMD TEXT(4),
  MemDiscount CURRENCY, ConsumeSum CURRENCY, CurPaySum LONG, UserState TEXT(10), BookInDate TEXT(20),
  ValidDate TEXT(20), MemberTel TEXT(20), Remark LONGTEXT, MemTypeID TEXT(6), MemTypeName TEXT(12),
  StoreMoney CURRENCY);

CREATE TABLE MemInfoType (
  MemTypeID TEXT(6) PRIMARY KEY, MemTypeName TEXT(12), InitCurPaySum LONG, MemDiscount CURRENCY,
  IsDelete BOOLEAN);

CREATE TABLE MemberRec (
  AutoID COUNTER PRIMARY KEY, MemberCode TEXT(48), MemberName TEXT(48), ExchangeDateTime TEXT(20),
  ChalkItUpDateTime TEXT(20), IsChalkItUp TEXT(10), ExchangeType TEXT(10), ExchangeMoney CURRENCY,
  OrderID TEXT(16), COEMPID TEXT(20), COEMPName TEXT(20), SysID LONG, FrontID TEXT(2), ShiftID LONG);

CREATE TABLE TakenIncomTable (
  TokenIncomeID TEXT(16) PRIMARY KEY, TokenIncome CURRENCY, RelDateTime TEXT(20), TokenIncomeState TEXT(10),
  Remarks TEXT(50), SysID LONG);

CREATE TABLE TakenIncomTableRec (
  AutoID COUNTER PRIMARY KEY, TokenIncomeID TEXT(16), TokenIncome CURRENCY, MemberCode TEXT(48),
  MemberName TEXT(48), UseDateTime TEXT(20), Remarks TEXT(50), OrderID TEXT(16), SysID LONG);

CREATE TABLE PaymentType (
  PaymentTypeID TEXT(6) PRIMARY KEY, PaymentTypeName TEXT(12), IsDelete BOOLEAN);

-- Settings, devices and places.
CREATE TABLE SysConfigure (
  AutoID COUNTER PRIMARY KEY, IsICMember BOOLEAN, ReaderIF LONG, ReaderType TEXT(50), MemberPaySum BOOLEAN,
  PaySumCoef LONG, AllowInput BOOLEAN, AllowNameFind BOOLEAN, MemberDiscount CURRENCY, BirthdayPrompt BOOLEAN,
  PromptDay SHORT, ShowBirthPrompt BOOLEAN, StartupDiscount BOOLEAN, Discount CURRENCY,
  FreewillDiscount BOOLEAN, StartupCusShow BOOLEAN, CusShowDev LONG, TableState3To0 BOOLEAN,
  TableState3To0Time SHORT, StartupClientHH BOOLEAN, ClientHHTypeID LONG, ClientHHTypeName TEXT(50),
  AutoTruncInt BOOLEAN, AutodRound BOOLEAN, AutoBackupDB BOOLEAN, AutoBackupTime LONG, UpBackupTime TEXT(20),
  StartupFrontPrinter BOOLEAN, PrinterIF TEXT(10), RepTitle1 TEXT(32), RepTitle2 TEXT(32), RepTail1 TEXT(32),
  RepTail2 TEXT(32), RepSize LONG, AutoCutPaper BOOLEAN, CheckoutPrint BOOLEAN, PrintNum LONG,
  AutoOpenMoneyBox BOOLEAN, SoundPromptCheckout BOOLEAN, StartupCookroomSys BOOLEAN,
  StartupCookroomPrinter BOOLEAN, PrinterIFCookroom TEXT(10), RepTitleCookroom TEXT(32), RepSizeCookroom LONG,
  AutoCutPaperCookroom BOOLEAN, PrintNumCookroom LONG, AutoAccount BOOLEAN, AutoAccountTime TEXT(10),
  AreaID LONG, SysID LONG);

CREATE TABLE PrinterInfo (
  AutoID COUNTER PRIMARY KEY, IFType LONG, IFString TEXT(16), PortID LONG, PrinterName TEXT(30),
  PrinterType TEXT(30), PrinterOption TEXT(16), Remark TEXT(50), AreaID LONG, SysID LONG, RepSize LONG,
  HostName TEXT(16), HostIP TEXT(16), HostPortID LONG);

CREATE TABLE FloorInfo (
  AutoID COUNTER PRIMARY KEY, floorID LONG, floorName TEXT(50), ChannelID0 BOOLEAN, ChannelID1 BOOLEAN,
  ChannelID2 BOOLEAN, ChannelID3 BOOLEAN, ChannelID4 BOOLEAN, ChannelID5 BOOLEAN, ChannelID6 BOOLEAN,
  ChannelID7 BOOLEAN, ChannelID8 BOOLEAN, ChannelID9 BOOLEAN, ChannelID10 BOOLEAN, ChannelID11 BOOLEAN,
  ChannelID12 BOOLEAN, ChannelID13 BOOLEAN, ChannelID14 BOOLEAN, ChannelID15 BOOLEAN, IsUse BOOLEAN);

CREATE TABLE SlaveStation (ADDID SHORT PRIMARY KEY, ADDNAME TEXT(50), IsSelect BOOLEAN);

CREATE TABLE ClientHHType (ClientHHTypeID LONG PRIMARY KEY, ClientHHTypeName TEXT(50), MemoInfo LONGTEXT);

CREATE TABLE PriceStandard (
  PriceStandard LONG PRIMARY KEY, PriceStandardName TEXT(50), Price CURRENCY, IsUse BOOLEAN);

CREATE TABLE TableInfo (
  AreaID LONG, TableNO LONG, SysID LONG, TableName16 TEXT(30), TableName6 TEXT(6), Price BYTE,
  PriceStandard LONG, TableState LONG, TableState3Time TEXT(20), Humans SHORT, IsUse BOOLEAN,
  DoorLookID TEXT(64), Addr TEXT(16), RoomTel TEXT(16), RoomIP TEXT(18),
  PRIMARY KEY (AreaID, TableNO, SysID));

CREATE TABLE TableState (TableState LONG PRIMARY KEY, TalbeStateName TEXT(8));

-- Shifts and the operation log.
CREATE TABLE ShiftInfo (
  AutoID COUNTER PRIMARY KEY, ShiftTime TEXT(50), EMPID_Cur TEXT(50), EMPName_Cur TEXT(50),
  EMPID_Next TEXT(50), EMPName_Next TEXT(50), BusinessSum CURRENCY, ShiftSum CURRENCY, BusinessSumUp CURRENCY,
  BusinessSumDown CURRENCY, CheckAccount CURRENCY, OnCredit CURRENCY, CashIncome CURRENCY,
  CreditCardIncome CURRENCY, MemberCardInCome CURRENCY, TokenIncome CURRENCY, MomeInfo TEXT(50),
  StoreMoney CURRENCY, BookMoney CURRENCY, Refundment CURRENCY, FrontID TEXT(2));

CREATE TABLE PubSystemLog (
  LogIndex COUNTER PRIMARY KEY, EvenTime TEXT(20), EMPID TEXT(20), EMPName TEXT(20), ComputerName TEXT(50),
  Remarks TEXT(200), Tag LONG, SysID LONG, FrontID TEXT(2));

-- Tables the data tools empty.
CREATE TABLE OrderInfoBak (
  AreaID SHORT, OrderID TEXT(16), TableName6 TEXT(10), SequenceID LONG, MemberCode TEXT(48),
  MemberName TEXT(48), IsMemberOrder BOOLEAN, MemberDiscount CURRENCY, EMPID TEXT(20), EMPName TEXT(20),
  COEMPID TEXT(20), COEMPName TEXT(20), SlaveAddress SHORT, MasterAddress SHORT, BeginDatetime TEXT(20),
  EndDatetime TEXT(20), CustomInfo TEXT(48), CustomHumans LONG, CustomMob TEXT(20), CustomTel TEXT(20),
  MemoInfo TEXT(50), OrderState TEXT(10), LowPrice CURRENCY, SumTotal CURRENCY, IsDiscount BOOLEAN,
  Discount SINGLE, IsPreferential BOOLEAN, PreferentialPrice CURRENCY, TotalPreferential CURRENCY, AR CURRENCY,
  PaidUpM CURRENCY, CusPayment CURRENCY, OddChange CURRENCY, IsUnionCheckout BOOLEAN, CashIncome CURRENCY,
  TokenIncome CURRENCY, CreditCardIncome CURRENCY, CreditCardID TEXT(24), PrintOrder TEXT(20),
  AppendCheckout TEXT(50), MakeInvoice TEXT(20), IsBook BOOLEAN, BookTime TEXT(20), ArriveTime TEXT(20),
  CancelTime TEXT(20), BookMoney CURRENCY, BookDayJD LONG, CancelOrder TEXT(20), Tables SHORT,
  StartupDiscount BOOLEAN, AllDiscount CURRENCY, IsSend BOOLEAN, SysID LONG, PaymentTypeID TEXT(6),
  PaymentTypeName TEXT(12), BookEndDatetime TEXT(20),
  PRIMARY KEY (AreaID, OrderID, TableName6));

CREATE TABLE OrderListBak (
  AreaID SHORT, OrderID TEXT(16), TableName6 TEXT(6), SubTableName6 TEXT(6), SortID SHORT, SequenceID LONG,
  TypeID LONG, MenuID TEXT(20), MenuName TEXT(30), MenuNum SINGLE, IsSetMenu BOOLEAN, ExitNum SINGLE,
  MenuUnit TEXT(6), Price CURRENCY, Discount SINGLE, OtherPrice CURRENCY, PieceNO BYTE, OtherNum SHORT,
  OrderTime TEXT(20), MenuState TEXT(10), MenuState2 BYTE, HurryTick SHORT, HurryTime TEXT(20), IsUp BOOLEAN,
  PrintTick LONG, PrintTime TEXT(50), IsOrder BOOLEAN, MenuMemo TEXT(255), EMPID TEXT(20), EMPName TEXT(20),
  TypeName TEXT(16), SysID LONG,
  PRIMARY KEY (AreaID, OrderID, TableName6, SubTableName6, SortID));

CREATE TABLE OrderListSetBak (
  AreaID SHORT, OrderID TEXT(16), TableName6 TEXT(6), SubTableName6 TEXT(6), SortID SHORT, SubSortID LONG,
  SequenceID LONG, SetMenuID TEXT(20), SetMenuName30 TEXT(30), MenuID TEXT(20), MenuName30 TEXT(30),
  Unit1 TEXT(6), Number SINGLE, MenuMemo TEXT(255), SysID LONG,
  PRIMARY KEY (AreaID, OrderID, TableName6, SubTableName6, SortID, SubSortID));

CREATE TABLE OrderTableBak (
  AreaID SHORT, OrderID TEXT(16), TableName6 TEXT(6), SubTableName6 TEXT(6), IsUp TEXT(20), MemoInfo TEXT(50),
  SysID LONG,
  PRIMARY KEY (AreaID, OrderID, TableName6, SubTableName6));

CREATE TABLE OrderCustomInfo (
  AreaID SHORT, OrderID TEXT(16), TableName6 TEXT(6), SubTableName6 TEXT(6), CustomID TEXT(20),
  CustomName TEXT(48), CustomSex TEXT(10), CertificateType TEXT(20), CertificateNo TEXT(48),
  CustomAddress TEXT(100), CustomTel TEXT(20), SysID LONG,
  PRIMARY KEY (AreaID, OrderID, TableName6, SubTableName6, CustomID));

CREATE TABLE TableBufXHV (
  AutoID COUNTER PRIMARY KEY, ItemIndex LONG, AreaID LONG, TableIndex LONG, TableName TEXT(30),
  TableID TEXT(6), MenuUnit TEXT(6), Humans SHORT, TableStateID LONG, TableStateStr TEXT(8),
  PriceStandard LONG, PriceStandardStr TEXT(50), TabLowPrice CURRENCY, BeginDatetime TEXT(20),
  SumTotal CURRENCY, OrderID TEXT(16), CheckoutTableID TEXT(6), OrderTables SHORT, OrderHumans SHORT,
  OrderLowPrice CURRENCY, IsXHV BOOLEAN, RecDatetime DATETIME, IsAddRec BOOLEAN, TableState3Time TEXT(20),
  SysID LONG, AreaName TEXT(50));

CREATE TABLE TableBufXHVT (
  AutoID COUNTER PRIMARY KEY, ItemIndex LONG, AreaID LONG, TableIndex LONG, TableName TEXT(30),
  TableID TEXT(6), MenuUnit TEXT(6), Humans SHORT, TableStateID LONG, TableStateStr TEXT(8),
  PriceStandard LONG, PriceStandardStr TEXT(50), TabLowPrice CURRENCY, BeginDatetime TEXT(20),
  SumTotal CURRENCY, OrderID TEXT(16), CheckoutTableID TEXT(6), OrderTables SHORT, OrderHumans SHORT,
  OrderLowPrice CURRENCY, IsXHV BOOLEAN, RecDatetime DATETIME, IsAddRec BOOLEAN, TableState3Time TEXT(20),
  SysID LONG, AreaName TEXT(50));

CREATE TABLE TriansmitLog (
  AutoID COUNTER PRIMARY KEY, TableName6 TEXT(6), EMPID TEXT(20), SlaveAddress SHORT, MasterAddress SHORT,
  InfoType TEXT(10), OpcodeInfo TEXT(50), Information LONGTEXT, TriansmitDatetime TEXT(20), AccessFlag BOOLEAN,
  InfoType1 TEXT(10));

CREATE TABLE TriansmitLogBak (
  AutoID COUNTER PRIMARY KEY, TableName6 TEXT(6), EMPID TEXT(20), SlaveAddress SHORT, MasterAddress SHORT,
  InfoType TEXT(10), OpcodeInfo TEXT(50), Information LONGTEXT, TriansmitDatetime TEXT(20), AccessFlag BOOLEAN,
  InfoType1 TEXT(10));

CREATE TABLE ClearingInfo (
  AutoID COUNTER PRIMARY KEY, EMPID TEXT(20), EMPName TEXT(20), ClearingType TEXT(20),
  ClearingDateTime TEXT(20), Remarks TEXT(50), AreaID LONG, TableNO LONG, SysID LONG, TableName16 TEXT(30),
  TableName6 TEXT(6));

-- Tables of the other editions of the product family.
CREATE TABLE AreaInfoCL (AutoID COUNTER PRIMARY KEY, AreaID LONG, AreaName TEXT(50), IsUse BOOLEAN, SysID LONG);
CREATE TABLE AreaInfoCY (AutoID COUNTER PRIMARY KEY, AreaID LONG, AreaName TEXT(50), IsUse BOOLEAN, SysID LONG);
CREATE TABLE AreaInfoHS (AutoID COUNTER PRIMARY KEY, AreaID LONG, AreaName TEXT(50), IsUse BOOLEAN, SysID LONG);
CREATE TABLE AreaInfoJD (AutoID COUNTER PRIMARY KEY, AreaID LONG, AreaName TEXT(50), IsUse BOOLEAN, SysID LONG);
CREATE TABLE AreaInfoKF (AutoID COUNTER PRIMARY KEY, AreaID LONG, AreaName TEXT(50), IsUse BOOLEAN, SysID LONG);
CREATE TABLE AreaInfoYL (AutoID COUNTER PRIMARY KEY, AreaID LONG, AreaName TEXT(50), IsUse BOOLEAN, SysID LONG);
CREATE TABLE AreaInfoZY (AutoID COUNTER PRIMARY KEY, AreaID LONG, AreaName TEXT(50), IsUse BOOLEAN, SysID LONG);
CREATE TABLE BaseSafeLevel (SafeLevelID LONG PRIMARY KEY, SafeLevelName TEXT(50), SysID LONG);
CREATE TABLE ClientTable (AutoID COUNTER PRIMARY KEY, ClientID TEXT(20), TableName6 TEXT(6), SysID LONG);
CREATE TABLE DBBak (AutoID COUNTER PRIMARY KEY, BakDateTime TEXT(20), BakFileName TEXT(255), SysID LONG);
CREATE TABLE GeneralDaySet (AutoID COUNTER PRIMARY KEY, DayName TEXT(20), DayValue TEXT(20), SysID LONG);
CREATE TABLE HotelDevInfo (AutoID COUNTER PRIMARY KEY, DevName TEXT(50), DevType TEXT(20), SysID LONG);
CREATE TABLE LockInfo (AutoID COUNTER PRIMARY KEY, LockID TEXT(20), RoomNO TEXT(20), SysID LONG);
CREATE TABLE MeasureHS (AutoID COUNTER PRIMARY KEY, MeasureName TEXT(50), Price CURRENCY, SysID LONG);
CREATE TABLE MeasureJD (AutoID COUNTER PRIMARY KEY, MeasureName TEXT(50), Price CURRENCY, SysID LONG);
CREATE TABLE MeasureZY (AutoID COUNTER PRIMARY KEY, MeasureName TEXT(50), Price CURRENCY, SysID LONG);
CREATE TABLE OrderCustomInfoBak (
  AreaID SHORT, OrderID TEXT(16), TableName6 TEXT(6), SubTableName6 TEXT(6), CustomID TEXT(20),
  CustomName TEXT(48), SysID LONG,
  PRIMARY KEY (AreaID, OrderID, TableName6, SubTableName6, CustomID));
CREATE TABLE OrderID (AutoID COUNTER PRIMARY KEY, OrderID TEXT(16), SysID LONG);
CREATE TABLE PriceMeasureCL (AutoID COUNTER PRIMARY KEY, MeasureName TEXT(50), Price CURRENCY, SysID LONG);
CREATE TABLE PriceMeasureCY (AutoID COUNTER PRIMARY KEY, MeasureName TEXT(50), Price CURRENCY, SysID LONG);
CREATE TABLE PriceMeasureKF (AutoID COUNTER PRIMARY KEY, MeasureName TEXT(50), Price CURRENCY, SysID LONG);
CREATE TABLE PriceMeasureYL (AutoID COUNTER PRIMARY KEY, MeasureName TEXT(50), Price CURRENCY, SysID LONG);
CREATE TABLE PrintQueue (AutoID COUNTER PRIMARY KEY, PrintText LONGTEXT, PrintTime TEXT(20), SysID LONG);
CREATE TABLE PubCardIn (AutoID COUNTER PRIMARY KEY, CardID TEXT(48), CardInTime TEXT(20), SysID LONG);
CREATE TABLE PubDepartment (DepartmentID TEXT(20) PRIMARY KEY, DepartmentName TEXT(50), SysID LONG);
CREATE TABLE SpecialDay (AutoID COUNTER PRIMARY KEY, SpecialDate TEXT(10), DayName TEXT(20), SysID LONG);
CREATE TABLE SubAreaInfo (AutoID COUNTER PRIMARY KEY, AreaID LONG, SubAreaName TEXT(50), SysID LONG);
CREATE TABLE SysVerInfo (AutoID COUNTER PRIMARY KEY, VerText TEXT(50), VerDate TEXT(20), SysID LONG);
CREATE TABLE TRPriceMeasureHS (AutoID COUNTER PRIMARY KEY, MeasureName TEXT(50), Price CURRENCY, SysID LONG);
CREATE TABLE TRPriceMeasureJD (AutoID COUNTER PRIMARY KEY, MeasureName TEXT(50), Price CURRENCY, SysID LONG);
CREATE TABLE TRPriceMeasureZY (AutoID COUNTER PRIMARY KEY, MeasureName TEXT(50), Price CURRENCY, SysID LONG);

-- Indexes on the order id, by which every order operation finds its rows.
-- The program adds to a database it opens every index of this file that
-- the database lacks (one made before the index was): each index is one
-- statement on one line.
CREATE INDEX OrderInfoOrderID ON OrderInfo (OrderID);
CREATE INDEX OrderListOrderID ON OrderList (OrderID, TableName6);
CREATE INDEX OrderListSetOrderID ON OrderListSet (OrderID);
CREATE INDEX OrderTableOrderID ON OrderTable (OrderID);
CREATE INDEX MemberRecExchangeDateTime ON MemberRec (ExchangeDateTime);

-- Indexes on the times by which the lists, reports, charts and the handover
-- find the orders of a period: a period is a range of the stored time
-- texts, read through the index rather than by reading every order. The
-- held and the open orders, and the card transactions no handover has
-- booked yet, are few among many: each has an index of its own rows alone.
-- (An index of every order's state would be taken before the order id or
-- the time, and every order of the state read.)
CREATE INDEX OrderInfoBeginDatetime ON OrderInfo (BeginDatetime);
CREATE INDEX OrderInfoEndDatetime ON OrderInfo (EndDatetime);
CREATE INDEX OrderInfoHeld ON OrderInfo (OrderState) WHERE OrderState = '挂单';
CREATE INDEX OrderInfoOpen ON OrderInfo (OrderState) WHERE OrderState = '消费';
CREATE INDEX OrderInfoTaken ON OrderInfo (TakenBy) WHERE TakenBy IS NOT NULL;
CREATE INDEX MemberRecUnbooked ON MemberRec (IsChalkItUp, ExchangeType) WHERE IsChalkItUp = '未记';
-- The orders and card transactions one handover counted, summed again as
-- it marks them.
CREATE INDEX OrderInfoShiftID ON OrderInfo (ShiftID);
CREATE INDEX MemberRecShiftID ON MemberRec (ShiftID);

-- Values the program checks as unique before it stores a row, and that
-- no key keeps unique: two PCs storing one value at once are refused by the
-- database itself, the second told the value exists. A database whose rows
-- already hold a value twice keeps working without the index (the program
-- says so in the system log when it opens the database).
CREATE UNIQUE INDEX MemberInfoMemberCodeUnique ON MemberInfo (MemberCode);
CREATE UNIQUE INDEX MenuTypeTypeNameUnique ON MenuType (TypeName);

-- The two stored views. The sold-out flag follows the category name once
-- more under a name of its own, since a view's columns must be unique.
CREATE VIEW VMenuFindList AS
  SELECT Menu.*, MenuType.TypeName, Menu.IsWithout AS MIsWithout
  FROM Menu INNER JOIN MenuType ON Menu.TypeID = MenuType.TypeID
  WHERE (((Menu.IsWithout)=False));

CREATE VIEW ViUserSysPowerInfo AS
  SELECT Employee.EMPID, PubSysGroupPowerManage.PowerGroupID, PubSysGroupPowerManage.PowerInfo,
         PubSysGroupPowerManage.PowerInfoLength, PubUserPowerManage.SysID, PubSysGroupPowerManage.PowerGroupName,
         PubSysGroupPowerManage.PowerType, PubSysGroupPowerManage.GroupOrUser
  FROM (Employee INNER JOIN PubUserPowerManage ON Employee.EMPID = PubUserPowerManage.EMPID)
       INNER JOIN PubSysGroupPowerManage ON (PubUserPowerManage.PowerGroupID = PubSysGroupPowerManage.PowerGroupID)
                                        AND (PubUserPowerManage.SysID = PubSysGroupPowerManage.SysID)
  WHERE (((Employee.IsOP)=0));
