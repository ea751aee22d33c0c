NAME          SEMICONT
ROWS
 N  COST
 G  LIM
COLUMNS
    S         COST         1.0   LIM          1.0
    X         COST         2.0   LIM          1.0
RHS
    RHS       LIM          2.5
BOUNDS
 SC BND       S            4.0
ENDATA
