object MemberTypeListFrame: TMemberTypeListFrame
  Left = 0
  Top = 0
  Width = 150
  Height = 22
  TabOrder = 0
  object cbMemType: TsuiComboBox
    Left = 0
    Top = 0
    Width = 150
    Height = 20
    Style = csDropDownList
    ItemHeight = 12
    TabOrder = 0
    UIStyle = WinXP
    OnChange = cbMemTypeChange
  end
end
