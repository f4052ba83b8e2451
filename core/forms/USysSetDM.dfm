object SysSetDM: TSysSetDM
  OldCreateOrder = False
  Left = 320
  Top = 180
  Height = 240
  Width = 320
  object asTakenIncomTable: TADOQuery
    Connection = DinDB.ADOMainC
    SQL.Strings = (
      'select * from TakenIncomTable')
    Left = 40
    Top = 16
  end
  object dsTakenIncomTable: TDataSource
    DataSet = asTakenIncomTable
    Left = 40
    Top = 72
  end
  object asTakenIncomTableRec: TADOQuery
    Connection = DinDB.ADOMainC
    SQL.Strings = (
      'select *  from TakenIncomTableRec')
    Left = 160
    Top = 16
  end
  object dsTakenIncomTableRec: TDataSource
    DataSet = asTakenIncomTableRec
    Left = 160
    Top = 72
  end
end
