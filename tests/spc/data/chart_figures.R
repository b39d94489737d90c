# Writes chart_figures.txt: the inputs and the control limits of R, S,
# moving-range, p, np, c, u, EWMA and tabular CUSUM charts of real data
# sets, computed by the textbook formulas (D. C. Montgomery, Introduction to
# Statistical Quality Control, 6th ed., 2009, chapters 6, 7 and 9; Lucas and
# Saccucci 1990 for the EWMA's exact limits), with d2 and d3 taken from
# chart_constants.txt (mpmath's figures, chart_constants.py), so that the
# library's own quadrature is checked and not reused. Each line is a name and
# its numbers, NA where an element has none.
#
#   Rscript chart_figures.R
options(digits = 17)
constants <- read.table("chart_constants.txt", header = FALSE, comment.char = "#",
                        col.names = c("n", "d2", "d3", "D3", "D4", "c4", "B3", "B4"))
d2 <- function(n) constants$d2[match(n, constants$n)]
d3 <- function(n) constants$d3[match(n, constants$n)]
c4 <- function(n) sqrt(2 / (n - 1)) * exp(lgamma(n / 2) - lgamma((n - 1) / 2))

out <- character()
put <- function(name, x) {
  text <- ifelse(is.na(x), "NA", sprintf("%.17g", x))
  out <<- c(out, paste(name, paste(text, collapse = " ")))
}

# Subgroups given as a list of vectors; the chart's elements in order, the
# baseline the elements `baseline` (indices).
subgroup_charts <- function(name, groups, baseline = seq_along(groups)) {
  n <- sapply(groups, length)
  m <- sapply(groups, function(g) if (length(g)) mean(g) else NA)
  r <- sapply(groups, function(g) if (length(g) >= 2) diff(range(g)) else NA)
  s <- sapply(groups, function(g) if (length(g) >= 2) sd(g) else NA)
  put(paste0(name, "_n"), n)
  put(paste0(name, "_mean"), m)
  put(paste0(name, "_range"), r)
  put(paste0(name, "_sd"), s)
  b <- baseline[n[baseline] > 0]
  centre <- sum(n[b] * m[b]) / sum(n[b])
  b2 <- baseline[n[baseline] >= 2]
  for (chart in c("r", "s")) {
    if (chart == "r" && max(n) > 25) next
    sigma <- if (chart == "r") mean(r[b2] / d2(n[b2])) else mean(s[b2] / c4(n[b2]))
    k <- ifelse(n >= 2, n, NA)
    if (chart == "r") {
      cl <- d2(k) * sigma
      lcl <- pmax(0, d2(k) - 3 * d3(k)) * sigma
      ucl <- (d2(k) + 3 * d3(k)) * sigma
    } else {
      cl <- c4(k) * sigma
      lcl <- pmax(0, c4(k) - 3 * sqrt(1 - c4(k)^2)) * sigma
      ucl <- (c4(k) + 3 * sqrt(1 - c4(k)^2)) * sigma
    }
    p <- paste0(name, "_", chart)
    put(paste0(p, "_sigma"), sigma)
    put(paste0(p, "_centre"), centre)
    put(paste0(p, "_location_lcl"), centre - 3 * sigma / sqrt(pmax(n, 1)))
    put(paste0(p, "_location_ucl"), centre + 3 * sigma / sqrt(pmax(n, 1)))
    put(paste0(p, "_cl"), cl)
    put(paste0(p, "_lcl"), lcl)
    put(paste0(p, "_ucl"), ucl)
  }
}

# The piston rings of Montgomery's chapter 6: 25 samples of 5.
rings <- read.csv("../../tool/data/piston_rings/piston_rings.csv", header = FALSE,
                  comment.char = "#", col.names = paste0("V", 1:7), fill = TRUE)
rings <- rings[rings$V1 == "value", ]
subgroup_charts("piston", split(as.numeric(rings$V5), as.integer(rings$V2)))

# airquality's Ozone in runs of 5 days, its missing values left out: counts
# of 0 to 5.
ozone <- airquality$Ozone
chunks <- split(ozone, (seq_along(ozone) - 1) %/% 5)
subgroup_charts("ozone", lapply(chunks, function(g) g[!is.na(g)]))
# ToothGrowth's lengths by supplement and dose, 6 groups of 10, limits from
# the first four.
subgroup_charts("tooth", split(ToothGrowth$len, list(ToothGrowth$supp, ToothGrowth$dose)),
                baseline = 1:4)

# Individuals and moving ranges of the Nile's annual flow, 1871 to 1970, with
# limits from all years and from 1871 to 1898 (before the dam at Aswan).
nile <- as.numeric(Nile)
put("nile_values", nile)
individuals <- function(name, x, baseline) {
  mr <- c(NA, abs(diff(x)))
  in_base <- seq_along(x) %in% baseline
  pairs <- in_base & c(FALSE, head(in_base, -1))
  mr_bar <- mean(mr[pairs])
  sigma <- mr_bar / d2(2)
  centre <- mean(x[baseline])
  put(paste0(name, "_sigma"), sigma)
  put(paste0(name, "_centre"), centre)
  put(paste0(name, "_mr"), mr)
  put(paste0(name, "_mr_ucl"), (d2(2) + 3 * d3(2)) * sigma)
  put(paste0(name, "_mr_cl"), mr_bar)
  list(centre = centre, sigma = sigma)
}
invisible(individuals("nile_all", nile, seq_along(nile)))
base <- individuals("nile_1898", nile, 1:28)
# Ozone's values one by one (its missing values left out), whose moving
# ranges go beyond their limit.
invisible(individuals("ozone_values", ozone[!is.na(ozone)], seq_len(sum(!is.na(ozone)))))

# The EWMA (lambda 0.2, L 3) and the tabular CUSUM (k 0.5, h 5) of the
# Nile about the mean of 1871 to 1898, sigma from its moving ranges.
lambda <- 0.2
i <- seq_along(nile)
z <- stats::filter(lambda * nile, 1 - lambda, method = "recursive", init = base$centre)
half <- 3 * base$sigma * sqrt(lambda / (2 - lambda) * (1 - (1 - lambda)^(2 * i)))
put("nile_ewma", as.numeric(z))
put("nile_ewma_lcl", base$centre - half)
put("nile_ewma_ucl", base$centre + half)
upper <- lower <- numeric(length(nile))
cu <- cl <- 0
for (t in i) {
  cu <- max(0, nile[t] - (base$centre + 0.5 * base$sigma) + cu)
  cl <- max(0, (base$centre - 0.5 * base$sigma) - nile[t] + cl)
  upper[t] <- cu
  lower[t] <- cl
}
put("nile_cusum_upper", upper)
put("nile_cusum_lower", lower)
put("nile_cusum_h", 5 * base$sigma)
put("nile_cusum_signal", as.numeric(upper > 5 * base$sigma | lower > 5 * base$sigma))

# The EWMA of Ozone's 5-day means, whose counts differ: the variance summed
# term by term, Var z_i = sum_j lambda^2 (1 - lambda)^(2 (i - j)) sigma^2 / n_j.
groups <- lapply(chunks, function(g) g[!is.na(g)])
n <- sapply(groups, length)
m <- sapply(groups, function(g) if (length(g)) mean(g) else NA)
present <- which(n > 0)
sigma <- mean(sapply(groups[n >= 2], sd) / c4(n[n >= 2]))
centre <- sum(n * ifelse(n > 0, m, 0)) / sum(n)
zs <- rep(NA, length(n))
vs <- rep(NA, length(n))
zt <- centre
for (k in seq_along(present)) {
  j <- present[1:k]
  zt <- lambda * m[present[k]] + (1 - lambda) * zt
  zs[present[k]] <- zt
  vs[present[k]] <- sum(lambda^2 * (1 - lambda)^(2 * (k - seq_len(k))) * sigma^2 / n[j])
}
put("ozone_ewma_sigma", sigma)
put("ozone_ewma_centre", centre)
put("ozone_ewma", zs)
put("ozone_ewma_lcl", centre - 3 * sqrt(vs))
put("ozone_ewma_ucl", centre + 3 * sqrt(vs))

# p and np charts of esoph's cases among the subjects of each group, and the
# u chart of its cases per control; limits from every group.
d <- esoph$ncases
size <- esoph$ncases + esoph$ncontrols
put("esoph_cases", d)
put("esoph_subjects", size)
put("esoph_controls", esoph$ncontrols)
p_bar <- sum(d) / sum(size)
put("esoph_p_centre", p_bar)
put("esoph_p_lcl", pmax(0, p_bar - 3 * sqrt(p_bar * (1 - p_bar) / size)))
put("esoph_p_ucl", pmin(1, p_bar + 3 * sqrt(p_bar * (1 - p_bar) / size)))
put("esoph_np_lcl", pmax(0, size * p_bar - 3 * sqrt(size * p_bar * (1 - p_bar))))
put("esoph_np_ucl", pmin(size, size * p_bar + 3 * sqrt(size * p_bar * (1 - p_bar))))
u_bar <- sum(d[esoph$ncontrols > 0]) / sum(esoph$ncontrols)
put("esoph_u_centre", u_bar)
# A group without controls inspected nothing: it has no point.
controls <- ifelse(esoph$ncontrols > 0, esoph$ncontrols, NA)
put("esoph_u_lcl", pmax(0, u_bar - 3 * sqrt(u_bar / controls)))
put("esoph_u_ucl", u_bar + 3 * sqrt(u_bar / controls))

# The c chart of the great discoveries of each year, 1860 to 1959, limits
# from the first 50 years.
found <- as.numeric(discoveries)
put("discoveries", found)
c_bar <- mean(found[1:50])
put("discoveries_c_centre", c_bar)
put("discoveries_c_lcl", max(0, c_bar - 3 * sqrt(c_bar)))
put("discoveries_c_ucl", c_bar + 3 * sqrt(c_bar))

# Limits from a centre and sigma known beforehand, as kept from an earlier
# baseline, applied unchanged whatever the elements show (Montgomery,
# chapters 6 and 7, limits for standard values given): X-bar mu +- 3 sigma
# / sqrt(n_i), R from D1 = d2 - 3 d3 (at least 0) to D2 = d2 + 3 d3 times
# sigma about d2 sigma, S from B5 to B6 times sigma about c4 sigma, MR about
# d2(2) sigma up to D2(2) sigma; p, np, c and u about p0, n_i p0, c0 and u0.
# Each with its points beyond the limits (1, 0 or NA for no point) and, for
# X-bar and individuals, the points in a run of 8 or more on one side of the
# centre from its 8th on (points without a value passed over, a point on
# the centre line ending a run).
beyond <- function(x, lcl, ucl) as.numeric(x > ucl | x < lcl)
run_of_8 <- function(x, centre) {
  flag <- rep(NA, length(x))
  run <- 0
  side <- 0
  for (i in seq_along(x)) {
    if (is.na(x[i])) next
    s <- sign(x[i] - centre)
    run <- if (s == 0) 0 else if (s == side) run + 1 else 1
    side <- s
    flag[i] <- as.numeric(run >= 8)
  }
  flag
}
known_subgroups <- function(name, groups, mu, sigma) {
  n <- sapply(groups, length)
  m <- sapply(groups, function(g) if (length(g)) mean(g) else NA)
  r <- sapply(groups, function(g) if (length(g) >= 2) diff(range(g)) else NA)
  s <- sapply(groups, function(g) if (length(g) >= 2) sd(g) else NA)
  k <- ifelse(n >= 2, n, NA)
  lcl <- mu - 3 * sigma / sqrt(pmax(n, 1))
  ucl <- mu + 3 * sigma / sqrt(pmax(n, 1))
  put(paste0(name, "_location_lcl"), lcl)
  put(paste0(name, "_location_ucl"), ucl)
  put(paste0(name, "_location_beyond"), beyond(m, lcl, ucl))
  put(paste0(name, "_location_run_of_8"), run_of_8(m, mu))
  r_lcl <- pmax(0, d2(k) - 3 * d3(k)) * sigma
  r_ucl <- (d2(k) + 3 * d3(k)) * sigma
  put(paste0(name, "_r_cl"), d2(k) * sigma)
  put(paste0(name, "_r_lcl"), r_lcl)
  put(paste0(name, "_r_ucl"), r_ucl)
  put(paste0(name, "_r_beyond"), beyond(r, r_lcl, r_ucl))
  s_lcl <- pmax(0, c4(k) - 3 * sqrt(1 - c4(k)^2)) * sigma
  s_ucl <- (c4(k) + 3 * sqrt(1 - c4(k)^2)) * sigma
  put(paste0(name, "_s_cl"), c4(k) * sigma)
  put(paste0(name, "_s_lcl"), s_lcl)
  put(paste0(name, "_s_ucl"), s_ucl)
  put(paste0(name, "_s_beyond"), beyond(s, s_lcl, s_ucl))
}
known_subgroups("ozone_known", groups, 40, 20)

nile_mu <- 1100
nile_sigma <- 100
nile_mr <- c(NA, abs(diff(nile)))
put("nile_known_lcl", nile_mu - 3 * nile_sigma)
put("nile_known_ucl", nile_mu + 3 * nile_sigma)
put("nile_known_beyond", beyond(nile, nile_mu - 3 * nile_sigma, nile_mu + 3 * nile_sigma))
put("nile_known_run_of_8", run_of_8(nile, nile_mu))
put("nile_known_mr_cl", d2(2) * nile_sigma)
put("nile_known_mr_ucl", (d2(2) + 3 * d3(2)) * nile_sigma)
put("nile_known_mr_beyond", beyond(nile_mr, 0, (d2(2) + 3 * d3(2)) * nile_sigma))

p0 <- 0.2
p_lcl <- pmax(0, p0 - 3 * sqrt(p0 * (1 - p0) / size))
p_ucl <- pmin(1, p0 + 3 * sqrt(p0 * (1 - p0) / size))
put("esoph_known_p_lcl", p_lcl)
put("esoph_known_p_ucl", p_ucl)
put("esoph_known_p_beyond", beyond(d / size, p_lcl, p_ucl))
np_lcl <- pmax(0, size * p0 - 3 * sqrt(size * p0 * (1 - p0)))
np_ucl <- pmin(size, size * p0 + 3 * sqrt(size * p0 * (1 - p0)))
put("esoph_known_np_cl", size * p0)
put("esoph_known_np_lcl", np_lcl)
put("esoph_known_np_ucl", np_ucl)
put("esoph_known_np_beyond", beyond(d, np_lcl, np_ucl))
u0 <- 0.5
u_lcl <- pmax(0, u0 - 3 * sqrt(u0 / controls))
u_ucl <- u0 + 3 * sqrt(u0 / controls)
put("esoph_known_u_lcl", u_lcl)
put("esoph_known_u_ucl", u_ucl)
put("esoph_known_u_beyond", beyond(d / controls, u_lcl, u_ucl))
c0 <- 2.5
put("discoveries_known_c_lcl", max(0, c0 - 3 * sqrt(c0)))
put("discoveries_known_c_ucl", c0 + 3 * sqrt(c0))
put("discoveries_known_c_beyond", beyond(found, max(0, c0 - 3 * sqrt(c0)), c0 + 3 * sqrt(c0)))

# u charts of counts with inspection sizes that differ, as zeptrend import
# --table --inspection-size stores them: the rolls of dyed cloth of
# Montgomery's chapter 7 (nonconformities per inspection unit of 50 square
# metres, 8 to 13 units a roll, some fractional), limits from every roll and
# from the first five; and the claims per policy holder of MASS's Insurance
# (64 groups, 3 to 3582 holders), per group and per district (each district
# an element of 16 groups, its size the sum of theirs). The Insurance table is
# written beside the cloth's for the tool's tests.
u_chart <- function(name, count, size, baseline = seq_along(count)) {
  u_bar <- sum(count[baseline]) / sum(size[baseline])
  put(paste0(name, "_u"), count / size)
  put(paste0(name, "_u_centre"), u_bar)
  put(paste0(name, "_u_lcl"), pmax(0, u_bar - 3 * sqrt(u_bar / size)))
  put(paste0(name, "_u_ucl"), u_bar + 3 * sqrt(u_bar / size))
}
cloth <- read.csv("../../tool/data/inspection/dyed_cloth.csv")
u_chart("cloth", cloth$nonconformities, cloth$inspection_units)
u_chart("cloth_first_5", cloth$nonconformities, cloth$inspection_units, baseline = 1:5)
insurance <- MASS::Insurance
write.csv(insurance, "../../tool/data/inspection/insurance_claims.csv", row.names = FALSE)
u_chart("insurance", insurance$Claims, insurance$Holders)
u_chart("insurance_district", as.numeric(tapply(insurance$Claims, insurance$District, sum)),
        as.numeric(tapply(insurance$Holders, insurance$District, sum)))

writeLines(out, "chart_figures.txt")
