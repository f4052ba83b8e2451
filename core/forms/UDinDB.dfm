object DinDB: TDinDB
  OldCreateOrder = False
  OnCreate = DataModuleCreate
  Left = 285
  Top = 161
  Height = 620
  Width = 860
  object ADOMainC: TADOConnection
    LoginPrompt = False
    Mode = cmShareExclusive
    Provider = 'Microsoft.Jet.OLEDB.4.0'
    Left = 24
    Top = 8
  end
  object asOrderInfo: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from OrderInfo')
    Left = 100
    Top = 8
  end
  object dsOrderInfo: TDataSource
    DataSet = asOrderInfo
    Left = 100
    Top = 56
  end
  object asOrderListFind: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      ' select  AreaID, Discount, EMPID,EMPName, ExitNum, HurryTick, HurryTime, IsOrder, IsSetMenu, IsUp, MenuID, MenuMemo, MenuName, MenuNum,  LineAmount(MenuNum,ExitNum,Price,Discount) as ARTotal,  MenuState, MenuState2, MenuUnit, OrderID, OrderTime, OtherNum, OtherPrice, PieceNO, Price, PrintTick, PrintTime, SequenceID, SortID, SubTableName6, TableName6, TypeID, TypeName,SysID  from OrderList  Order By SortID')
    Left = 196
    Top = 8
    object asOrderListFindAreaID: TSmallintField
      DisplayLabel = '区域'
      FieldName = 'AreaID'
    end
    object asOrderListFindDiscount: TFloatField
      DisplayLabel = '打折'
      FieldName = 'Discount'
      DisplayFormat = '#0.00%'
    end
    object asOrderListFindEMPID: TWideStringField
      DisplayLabel = '操作员编号'
      FieldName = 'EMPID'
      Size = 20
    end
    object asOrderListFindEMPName: TWideStringField
      DisplayLabel = '记账人'
      FieldName = 'EMPName'
      Size = 20
    end
    object asOrderListFindExitNum: TFloatField
      DisplayLabel = '退菜数量'
      FieldName = 'ExitNum'
      DisplayFormat = '0.00'
    end
    object asOrderListFindHurryTick: TSmallintField
      DisplayLabel = '催菜次数'
      FieldName = 'HurryTick'
    end
    object asOrderListFindHurryTime: TWideStringField
      DisplayLabel = '催菜时间'
      FieldName = 'HurryTime'
      Size = 20
    end
    object asOrderListFindIsOrder: TBooleanField
      DisplayLabel = '已下单'
      FieldName = 'IsOrder'
    end
    object asOrderListFindIsSetMenu: TBooleanField
      DisplayLabel = '套餐'
      FieldName = 'IsSetMenu'
    end
    object asOrderListFindIsUp: TBooleanField
      DisplayLabel = '已上菜'
      FieldName = 'IsUp'
    end
    object asOrderListFindMenuID: TWideStringField
      DisplayLabel = '商品编码'
      FieldName = 'MenuID'
      Size = 20
    end
    object asOrderListFindMenuMemo: TWideStringField
      DisplayLabel = '备注信息'
      FieldName = 'MenuMemo'
      Size = 255
    end
    object asOrderListFindMenuName: TWideStringField
      DisplayLabel = '商品名称'
      FieldName = 'MenuName'
      Size = 30
    end
    object asOrderListFindMenuNum: TFloatField
      DisplayLabel = '数量'
      FieldName = 'MenuNum'
      DisplayFormat = '0.00'
    end
    object asOrderListFindARTotal: TFloatField
      DisplayLabel = '金额'
      FieldName = 'ARTotal'
      DisplayFormat = '#0.00'
    end
    object asOrderListFindMenuState: TWideStringField
      DisplayLabel = '状态'
      FieldName = 'MenuState'
      Size = 10
    end
    object asOrderListFindMenuState2: TWordField
      DisplayLabel = '赠送'
      FieldName = 'MenuState2'
    end
    object asOrderListFindMenuUnit: TWideStringField
      DisplayLabel = '单位'
      FieldName = 'MenuUnit'
      Size = 6
    end
    object asOrderListFindOrderID: TWideStringField
      DisplayLabel = '单号'
      FieldName = 'OrderID'
      Size = 16
    end
    object asOrderListFindOrderTime: TWideStringField
      DisplayLabel = '消费时间'
      FieldName = 'OrderTime'
      Size = 20
    end
    object asOrderListFindOtherNum: TSmallintField
      DisplayLabel = '份数'
      FieldName = 'OtherNum'
    end
    object asOrderListFindOtherPrice: TBCDField
      DisplayLabel = '时价'
      FieldName = 'OtherPrice'
      DisplayFormat = '#0.00'
    end
    object asOrderListFindPieceNO: TWordField
      DisplayLabel = '件号'
      FieldName = 'PieceNO'
    end
    object asOrderListFindPrice: TBCDField
      DisplayLabel = '单价'
      FieldName = 'Price'
      DisplayFormat = '#0.00'
    end
    object asOrderListFindPrintTick: TIntegerField
      DisplayLabel = '打印次数'
      FieldName = 'PrintTick'
    end
    object asOrderListFindPrintTime: TWideStringField
      DisplayLabel = '打印时间'
      FieldName = 'PrintTime'
      Size = 50
    end
    object asOrderListFindSequenceID: TIntegerField
      DisplayLabel = '流水号'
      FieldName = 'SequenceID'
    end
    object asOrderListFindSortID: TSmallintField
      DisplayLabel = '序号'
      FieldName = 'SortID'
    end
    object asOrderListFindSubTableName6: TWideStringField
      DisplayLabel = '餐台号'
      FieldName = 'SubTableName6'
      Size = 6
    end
    object asOrderListFindTableName6: TWideStringField
      DisplayLabel = '台名'
      FieldName = 'TableName6'
      Size = 6
    end
    object asOrderListFindTypeID: TIntegerField
      DisplayLabel = '类别编号'
      FieldName = 'TypeID'
    end
    object asOrderListFindTypeName: TWideStringField
      DisplayLabel = '类别'
      FieldName = 'TypeName'
      Size = 16
    end
    object asOrderListFindSysID: TIntegerField
      DisplayLabel = '系统'
      FieldName = 'SysID'
    end
  end
  object dsOrderListFind: TDataSource
    DataSet = asOrderListFind
    Left = 196
    Top = 56
  end
  object asOthOrderInfo: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from OrderInfo')
    Left = 292
    Top = 8
  end
  object dsOthOrderInfo: TDataSource
    DataSet = asOthOrderInfo
    Left = 292
    Top = 56
  end
  object asOthOrderListFind: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      ' select  AreaID, Discount, EMPID,EMPName, ExitNum, HurryTick, HurryTime, IsOrder, IsSetMenu, IsUp, MenuID, MenuMemo, MenuName, MenuNum,  LineAmount(MenuNum,ExitNum,Price,Discount) as ARTotal,  MenuState, MenuState2, MenuUnit, OrderID, OrderTime, OtherNum, OtherPrice, PieceNO, Price, PrintTick, PrintTime, SequenceID, SortID, SubTableName6, TableName6, TypeID, TypeName,SysID  from OrderList ')
    Left = 388
    Top = 8
    object asOthOrderListFindAreaID: TSmallintField
      DisplayLabel = '区域'
      FieldName = 'AreaID'
    end
    object asOthOrderListFindDiscount: TFloatField
      DisplayLabel = '打折'
      FieldName = 'Discount'
      DisplayFormat = '#0.00%'
    end
    object asOthOrderListFindEMPID: TWideStringField
      DisplayLabel = '操作员编号'
      FieldName = 'EMPID'
      Size = 20
    end
    object asOthOrderListFindEMPName: TWideStringField
      DisplayLabel = '记账人'
      FieldName = 'EMPName'
      Size = 20
    end
    object asOthOrderListFindExitNum: TFloatField
      DisplayLabel = '退菜数量'
      FieldName = 'ExitNum'
      DisplayFormat = '0.00'
    end
    object asOthOrderListFindHurryTick: TSmallintField
      DisplayLabel = '催菜次数'
      FieldName = 'HurryTick'
    end
    object asOthOrderListFindHurryTime: TWideStringField
      DisplayLabel = '催菜时间'
      FieldName = 'HurryTime'
      Size = 20
    end
    object asOthOrderListFindIsOrder: TBooleanField
      DisplayLabel = '已下单'
      FieldName = 'IsOrder'
    end
    object asOthOrderListFindIsSetMenu: TBooleanField
      DisplayLabel = '套餐'
      FieldName = 'IsSetMenu'
    end
    object asOthOrderListFindIsUp: TBooleanField
      DisplayLabel = '已上菜'
      FieldName = 'IsUp'
    end
    object asOthOrderListFindMenuID: TWideStringField
      DisplayLabel = '商品编码'
      FieldName = 'MenuID'
      Size = 20
    end
    object asOthOrderListFindMenuMemo: TWideStringField
      DisplayLabel = '备注信息'
      FieldName = 'MenuMemo'
      Size = 255
    end
    object asOthOrderListFindMenuName: TWideStringField
      DisplayLabel = '商品名称'
      FieldName = 'MenuName'
      Size = 30
    end
    object asOthOrderListFindMenuNum: TFloatField
      DisplayLabel = '数量'
      FieldName = 'MenuNum'
      DisplayFormat = '0.00'
    end
    object asOthOrderListFindARTotal: TFloatField
      DisplayLabel = '金额'
      FieldName = 'ARTotal'
      DisplayFormat = '#0.00'
    end
    object asOthOrderListFindMenuState: TWideStringField
      DisplayLabel = '状态'
      FieldName = 'MenuState'
      Size = 10
    end
    object asOthOrderListFindMenuState2: TWordField
      DisplayLabel = '赠送'
      FieldName = 'MenuState2'
    end
    object asOthOrderListFindMenuUnit: TWideStringField
      DisplayLabel = '单位'
      FieldName = 'MenuUnit'
      Size = 6
    end
    object asOthOrderListFindOrderID: TWideStringField
      DisplayLabel = '单号'
      FieldName = 'OrderID'
      Size = 16
    end
    object asOthOrderListFindOrderTime: TWideStringField
      DisplayLabel = '消费时间'
      FieldName = 'OrderTime'
      Size = 20
    end
    object asOthOrderListFindOtherNum: TSmallintField
      DisplayLabel = '份数'
      FieldName = 'OtherNum'
    end
    object asOthOrderListFindOtherPrice: TBCDField
      DisplayLabel = '时价'
      FieldName = 'OtherPrice'
      DisplayFormat = '#0.00'
    end
    object asOthOrderListFindPieceNO: TWordField
      DisplayLabel = '件号'
      FieldName = 'PieceNO'
    end
    object asOthOrderListFindPrice: TBCDField
      DisplayLabel = '单价'
      FieldName = 'Price'
      DisplayFormat = '#0.00'
    end
    object asOthOrderListFindPrintTick: TIntegerField
      DisplayLabel = '打印次数'
      FieldName = 'PrintTick'
    end
    object asOthOrderListFindPrintTime: TWideStringField
      DisplayLabel = '打印时间'
      FieldName = 'PrintTime'
      Size = 50
    end
    object asOthOrderListFindSequenceID: TIntegerField
      DisplayLabel = '流水号'
      FieldName = 'SequenceID'
    end
    object asOthOrderListFindSortID: TSmallintField
      DisplayLabel = '序号'
      FieldName = 'SortID'
    end
    object asOthOrderListFindSubTableName6: TWideStringField
      DisplayLabel = '餐台号'
      FieldName = 'SubTableName6'
      Size = 6
    end
    object asOthOrderListFindTableName6: TWideStringField
      DisplayLabel = '台名'
      FieldName = 'TableName6'
      Size = 6
    end
    object asOthOrderListFindTypeID: TIntegerField
      DisplayLabel = '类别编号'
      FieldName = 'TypeID'
    end
    object asOthOrderListFindTypeName: TWideStringField
      DisplayLabel = '类别'
      FieldName = 'TypeName'
      Size = 16
    end
    object asOthOrderListFindSysID: TIntegerField
      DisplayLabel = '系统'
      FieldName = 'SysID'
    end
  end
  object dsOthOrderListFind: TDataSource
    DataSet = asOthOrderListFind
    Left = 388
    Top = 56
  end
  object asOthOrderTable: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from OrderTable')
    Left = 484
    Top = 8
  end
  object dsOthOrderTable: TDataSource
    DataSet = asOthOrderTable
    Left = 484
    Top = 56
  end
  object asOthOrderListSet: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from OrderListSet')
    Left = 580
    Top = 8
  end
  object dsOthOrderListSet: TDataSource
    DataSet = asOthOrderListSet
    Left = 580
    Top = 56
  end
  object asOthOrderInfoGD: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select OrderID, OrderState, COEMPID,COEMPName, BeginDatetime, ifnull(TakenBy, HeldBy) as FrontID  from OrderInfo'
      'where OrderState = ''挂单''')
    Left = 676
    Top = 8
    object asOthOrderInfoGDOrderID: TWideStringField
      DisplayLabel = '订单编号'
      FieldName = 'OrderID'
      Size = 16
    end
    object asOthOrderInfoGDOrderState: TWideStringField
      DisplayLabel = '订单状态'
      FieldName = 'OrderState'
      Size = 10
    end
    object asOthOrderInfoGDCOEMPID: TWideStringField
      DisplayLabel = '人员编号'
      FieldName = 'COEMPID'
      Size = 20
    end
    object asOthOrderInfoGDCOEMPName: TWideStringField
      DisplayLabel = '开单人员'
      FieldName = 'COEMPName'
      Size = 20
    end
    object asOthOrderInfoGDBeginDatetime: TWideStringField
      DisplayLabel = '开单时间'
      FieldName = 'BeginDatetime'
      Size = 20
    end
    object asOthOrderInfoGDFrontID: TWideStringField
      DisplayLabel = '机号'
      FieldName = 'FrontID'
      Size = 2
    end
  end
  object dsOthOrderInfoGD: TDataSource
    DataSet = asOthOrderInfoGD
    Left = 676
    Top = 56
  end
  object asMenuType: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select *  from MenuType  Where TypeID>0 order by TypeID '
      '')
    Left = 772
    Top = 8
  end
  object dsMenuType: TDataSource
    DataSet = asMenuType
    Left = 772
    Top = 56
  end
  object asMenu: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from Menu where IsWithout=0')
    Left = 100
    Top = 120
  end
  object dsMenu: TDataSource
    DataSet = asMenu
    Left = 100
    Top = 168
  end
  object asMenuList: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select a.TypeID as ATypeID, a.TypeName as ATypeName, b.MenuID as BMenuID, b.MenuName10 as BMenuName10 from MenuType as a, Menu as b where a.TypeID = b.TypeID and a.TypeID > 0 and b.IsWithout = 0')
    Left = 196
    Top = 120
  end
  object dsMenuList: TDataSource
    DataSet = asMenuList
    Left = 196
    Top = 168
  end
  object asMenuListAll: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select a.TypeID as ATypeID, a.TypeName as ATypeName, b.MenuID as BMenuID, b.MenuName10 as BMenuName10, b.MenuName30 as BMenuName30, b.Unit1 as BUnit1, b.Unit2 as BUnit2, b.Unit3 as BUnit3, b.Price1 as BPrice1, b.Price2 as BPrice2, b.Price3 as BPrice3, b.IsWithout as BIsWithout from MenuType as a, Menu as b where a.TypeID = b.TypeID and a.TypeID > 0 and b.IsWithout = 0 order by a.TypeID, b.MenuID')
    Left = 292
    Top = 120
  end
  object dsMenuListAll: TDataSource
    DataSet = asMenuListAll
    Left = 292
    Top = 168
  end
  object asTypeMenuList: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from VMenuFindList')
    Left = 388
    Top = 120
  end
  object dsTypeMenuList: TDataSource
    DataSet = asTypeMenuList
    Left = 388
    Top = 168
  end
  object asSetMenu: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from SetMenu Where IsWithout=0')
    Left = 484
    Top = 120
  end
  object dsSetMenu: TDataSource
    DataSet = asSetMenu
    Left = 484
    Top = 168
  end
  object asSetMenuList: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select b.Additional1 as BAdditional1, b.Additional2 as BAdditional2, b.Additional3 as BAdditional3, b.MenuID as BMenuID, b.Number as BNumber, b.SetMenuID as BSetMenuID, b.Unit1 as BUnit1, c.MenuID as CMenuID, c.MenuName10 as CMenuName10, c.MenuName30 as CMenuName30 from SetMenuList as b, Menu as c where b.MenuID = c.MenuID and c.IsWithout = 0')
    Left = 580
    Top = 120
  end
  object dsSetMenuList: TDataSource
    DataSet = asSetMenuList
    Left = 580
    Top = 168
  end
  object asSetMenuListAll: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from SetMenu ')
    Left = 676
    Top = 120
  end
  object dsSetMenuListAll: TDataSource
    DataSet = asSetMenuListAll
    Left = 676
    Top = 168
  end
  object asAdditional: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from Additional Order by SortID')
    Left = 772
    Top = 120
  end
  object dsAdditional: TDataSource
    DataSet = asAdditional
    Left = 772
    Top = 168
  end
  object asAdditionalSysSet: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from Additional order by SortID')
    Left = 100
    Top = 232
  end
  object dsAdditionalSysSet: TDataSource
    DataSet = asAdditionalSysSet
    Left = 100
    Top = 280
  end
  object asDiscountSysSet: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from Discount Order By SortID')
    Left = 196
    Top = 232
  end
  object dsDiscountSysSet: TDataSource
    DataSet = asDiscountSysSet
    Left = 196
    Top = 280
  end
  object asExitOrderSysSet: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from ExitOrder  Order By SortID')
    Left = 292
    Top = 232
  end
  object dsExitOrderSysSet: TDataSource
    DataSet = asExitOrderSysSet
    Left = 292
    Top = 280
  end
  object asMenuSysSet: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from Menu order by MenuID')
    Left = 388
    Top = 232
  end
  object dsMenuSysSet: TDataSource
    DataSet = asMenuSysSet
    Left = 388
    Top = 280
  end
  object asEmployee: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from Employee Where (IsOP=1)  order by AutoSortID asc')
    Left = 484
    Top = 232
  end
  object dsEmployee: TDataSource
    DataSet = asEmployee
    Left = 484
    Top = 280
  end
  object asEmployeeSysSet: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from Employee Where (IsOP=1) ')
    Left = 580
    Top = 232
  end
  object dsEmployeeSysSet: TDataSource
    DataSet = asEmployeeSysSet
    Left = 580
    Top = 280
  end
  object asOPEMPSysSet: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from Employee where  (IsOP=0) and(EMPID<>''Admin'')')
    Left = 676
    Top = 232
  end
  object dsOPEMPSysSet: TDataSource
    DataSet = asOPEMPSysSet
    Left = 676
    Top = 280
  end
  object asPriceStandardSysSet: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from PriceStandard order by PriceStandard')
    Left = 772
    Top = 232
  end
  object dsPriceStandardSysSet: TDataSource
    DataSet = asPriceStandardSysSet
    Left = 772
    Top = 280
  end
  object asTableInfo: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select a.*, b.TalbeStateName, c.PriceStandardName, c.Price as StandardPrice from (TableInfo as a inner join TableState as b on a.TableState = b.TableState) inner join PriceStandard as c on a.PriceStandard = c.PriceStandard')
    Left = 100
    Top = 344
  end
  object dsTableInfo: TDataSource
    DataSet = asTableInfo
    Left = 100
    Top = 392
  end
  object asMemberInfo: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from MemberInfo order by MemberCode')
    Left = 196
    Top = 344
  end
  object dsMemberInfo: TDataSource
    DataSet = asMemberInfo
    Left = 196
    Top = 392
  end
  object asMemInfoType: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'Select * from MemInfoType where MemTypeID <> ''-1'' order by MemTypeID')
    Left = 292
    Top = 344
  end
  object dsMemInfoType: TDataSource
    DataSet = asMemInfoType
    Left = 292
    Top = 392
  end
  object asMemberRec: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select  * from MemberRec')
    Left = 388
    Top = 344
  end
  object dsMemberRec: TDataSource
    DataSet = asMemberRec
    Left = 388
    Top = 392
  end
  object asShiftInfo: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'Select * from shiftInfo')
    Left = 484
    Top = 344
  end
  object dsShiftInfo: TDataSource
    DataSet = asShiftInfo
    Left = 484
    Top = 392
  end
  object asShiftInfoFind: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from ShiftInfo order by AutoID')
    Left = 580
    Top = 344
  end
  object dsShiftInfoFind: TDataSource
    DataSet = asShiftInfoFind
    Left = 580
    Top = 392
  end
  object asSysConfigure: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from  SysConfigure')
    Left = 676
    Top = 344
  end
  object dsSysConfigure: TDataSource
    DataSet = asSysConfigure
    Left = 676
    Top = 392
  end
  object asFTCPPrinter: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from PrinterInfo where IFType = -3 and  PrinterOption=''前台'' and SysID= 7')
    Left = 772
    Top = 344
  end
  object dsFTCPPrinter: TDataSource
    DataSet = asFTCPPrinter
    Left = 772
    Top = 392
  end
  object asBTCPPrinter: TADOQuery
    Connection = ADOMainC
    SQL.Strings = (
      'select * from PrinterInfo where IFType = -3 and  PrinterOption=''后厨'' and SysID= 7')
    Left = 100
    Top = 456
  end
  object dsBTCPPrinter: TDataSource
    DataSet = asBTCPPrinter
    Left = 100
    Top = 504
  end
  object PosPrinterSetup: TPrinterSetupDialog
    Left = 180
    Top = 504
  end
end
