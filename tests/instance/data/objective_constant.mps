* The objective row's right-hand side 5: solvers report x1 + 2 x2 - 5.
NAME          OFFSET
ROWS
 N  COST
 L  LIM1
 G  LIM2
COLUMNS
    X1        COST         1.0   LIM1         1.0
    X1        LIM2         1.0
    X2        COST         2.0   LIM1         1.0
RHS
    RHS       COST         5.0   LIM1         4.0
    RHS       LIM2         1.0
ENDATA
