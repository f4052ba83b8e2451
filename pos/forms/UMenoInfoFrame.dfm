object MenoInfoFrame: TMenoInfoFrame
  Left = 0
  Top = 0
  Width = 300
  Height = 52
  TabOrder = 0
  object cbMemoInfo: TsuiComboBox
    Left = 0
    Top = 0
    Width = 300
    Height = 20
    Style = csDropDownList
    ItemHeight = 12
    TabOrder = 0
    UIStyle = WinXP
    OnSelect = cbMemoInfoSelect
  end
  object etMemoInfo: TsuiEdit
    Left = 0
    Top = 28
    Width = 300
    Height = 20
    MaxLength = 200
    TabOrder = 1
    UIStyle = WinXP
  end
end
